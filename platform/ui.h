// The platform's user-interface service: the application and its App object, forms with
// picture boxes, command buttons, list and text boxes, menus and a graph canvas, message
// boxes and text input, the error boundary of event handlers, timers, the open and save
// dialogs, the OLE property frame, and the clock. Built on Qt 6 Widgets; no toolkit type
// shows here. UI thread only, except the clock.
#pragma once
#include "platform/ui/application.h"
#include "platform/ui/commandbutton.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/control.h"
#include "platform/ui/datetime.h"
#include "platform/ui/form.h"
#include "platform/ui/graphcanvas.h"
#include "platform/ui/inputbox.h"
#include "platform/ui/listbox.h"
#include "platform/ui/menu.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/picturebox.h"
#include "platform/ui/property_frame.h"
#include "platform/ui/textbox.h"
#include "platform/ui/timer.h"
#include "platform/ui/types.h"
