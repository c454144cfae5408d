// DirectCOM.dll on its own: the call forms the loader relies on, and the reasons it keeps.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "regfree/directcom/component.h"
#include "tests/platform/os/temp_tree.h"
#include "tests/regfree/regfree_test_support.h"

namespace tessoma {
namespace {

using testing::ClassNameOf;
using testing::kDirectCOMLibrary;
using testing::kSampleLibrary;
using testing::TempTree;

// The library and its two entry points are looked up once per suite and kept in statics, while
// each test gets a tree of its own. Nothing here closes the handle again.
class RegFreeDirectCOMLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // RTLD_NOW resolves the symbols during the load, so a missing one fails here and not in the
    // middle of a test; RTLD_LOCAL keeps the library's symbols out of later lookups by others.
    library = dlopen(kDirectCOMLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    getInstanceEx = reinterpret_cast<GetInstanceExFn>(dlsym(library, "GetInstanceEx"));
    lastError = reinterpret_cast<GetInstanceLastErrorFn>(dlsym(library, "GETINSTANCELASTERROR"));
    ASSERT_NE(getInstanceEx, nullptr);
    ASSERT_NE(lastError, nullptr);
  }

  static ComPtr<IUnknown> Create(const std::u16string& path, const std::u16string& className) {
    const char16_t* pPath = path.c_str();
    const char16_t* pClass = className.c_str();
    // The entry point takes pointers to the string pointers, so both locals must live until it
    // returns. Adopt takes over the reference the call hands out; adding another would upset the
    // counts tested below.
    return ComPtr<IUnknown>::Adopt(getInstanceEx(&pPath, &pClass, -1));
  }

  // GETINSTANCELASTERROR's bytes, freed with the program's own SysFreeString.
  static std::string LastError() {
    BSTR text = lastError();
    EXPECT_NE(text, nullptr);
    // The BSTR carries single bytes, not UTF-16 units, so its length must come from
    // SysStringByteLen; a count of units would be half as long.
    std::string bytes(reinterpret_cast<const char*>(text), SysStringByteLen(text));
    // Counting up to the first zero byte must give the same length, which shows that the text is
    // terminated and holds no zero inside.
    EXPECT_EQ(std::char_traits<char>::length(reinterpret_cast<const char*>(text)), bytes.size());
    SysFreeString(text);
    return bytes;
  }

  static inline void* library = nullptr;
  static inline GetInstanceExFn getInstanceEx = nullptr;
  static inline GetInstanceLastErrorFn lastError = nullptr;
  TempTree tree;
};

TEST_F(RegFreeDirectCOMLibrary, CreatesEachClassWithOneReferenceForTheCaller) {
  auto sample = tree.CopyFile(kSampleLibrary, "TessomaSample.dll");
  for (const char16_t* name : {u"SampleClass", u"SecondClass"}) {
    ComPtr<IUnknown> object = Create(tree.U16("TessomaSample.dll"), name);
    ASSERT_TRUE(object) << LastError();
    EXPECT_EQ(ClassNameOf(object), name);
    // A success leaves an empty reason, so an old failure cannot be mistaken for this call's.
    EXPECT_EQ(LastError(), "");
    // One reference, the caller's: another makes two, and giving that back leaves one.
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
  }
  // Both objects are released by now, yet their library must still be loaded.
  EXPECT_TRUE(testing::IsLoaded(sample));
}

struct FailureCase {
  const char* label;
  const char* entry;      // what the path names inside the fixture tree
  std::u16string className;
  const char* reason;     // with {path} for the path as given; a trailing "*" accepts any rest
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base. The inherited suite setup runs again for this suite and fills the same
// statics.
class RegFreeDirectCOMFailures : public RegFreeDirectCOMLibrary, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RegFreeDirectCOMFailures, AnswersNullAndKeepsTheReason) {
  const FailureCase& c = GetParam();
  // The folder's name is not ASCII, so the path must survive the way to UTF-16 and back into the
  // reason.
  tree.CopyFile(kSampleLibrary, "组件/TessomaSample.dll");
  tree.CopyFile(kDirectCOMLibrary, "DirectCOM.dll");
  tree.WriteFile("text.dll", "plain text");
  // Opening a pipe for reading blocks while it has no writer, so the file's type has to be checked
  // before the file is opened.
  tree.MakeFifo("pipe.dll");
  tree.MakeDir("folder.dll");

  std::string path = tree.Path(c.entry).string();
  ComPtr<IUnknown> object = Create(FromUtf8(path), c.className);
  EXPECT_FALSE(object);

  std::string expected = c.reason;
  if (auto at = expected.find("{path}"); at != std::string::npos) expected.replace(at, 6, path);
  std::string reason = LastError();
  // For "cannot load {path}: *" the star is dropped, the reason must begin with what is left, and
  // at least one more character must follow.
  if (!expected.empty() && expected.back() == '*') {
    expected.pop_back();
    EXPECT_EQ(reason.substr(0, expected.size()), expected);
    EXPECT_GT(reason.size(), expected.size()) << reason;
  } else {
    EXPECT_EQ(reason, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegFreeDirectCOMFailures,
    ::testing::Values(
        FailureCase{"UnknownClass", "组件/TessomaSample.dll", u"NoSuchClass", "class NoSuchClass not found in {path}"},
        FailureCase{"ClassNameIsExact", "组件/TessomaSample.dll", u"sampleclass", "class sampleclass not found in {path}"},
        FailureCase{"NoClassFactory", "DirectCOM.dll", u"SampleClass", "{path} exports no DllCreateInstanceByName"},
        FailureCase{"NotALibrary", "text.dll", u"SampleClass", "cannot load {path}: *"},
        FailureCase{"Missing", "missing.dll", u"SampleClass", "cannot load {path}: No such file or directory"},
        FailureCase{"Pipe", "pipe.dll", u"SampleClass", "cannot load {path}: not a regular file"},
        FailureCase{"Folder", "folder.dll", u"SampleClass", "cannot load {path}: not a regular file"},
        FailureCase{"EmptyClassName", "组件/TessomaSample.dll", u"", "no class name given for {path}"}),
    [](const auto& info) { return std::string(info.param.label); });

// Nothing loaded is unloaded again: a library's thread-local blocks may outlive the call
// that found it was no component, and unloading it would leave them dangling.
TEST_F(RegFreeDirectCOMLibrary, ALibraryThatMadeNoObjectStaysLoaded) {
  // Two ways to fail after a load: the first copy has no class factory, the second has one that
  // does not know the class. The copy matters, since the fixture already holds the original
  // DirectCOM.dll loaded.
  auto noFactory = tree.CopyFile(kDirectCOMLibrary, "NoFactory.dll");
  auto sample = tree.CopyFile(kSampleLibrary, "Sample.dll");
  EXPECT_FALSE(Create(tree.U16("NoFactory.dll"), u"SampleClass"));
  EXPECT_FALSE(Create(tree.U16("Sample.dll"), u"NoSuchClass"));
  EXPECT_TRUE(testing::IsLoaded(noFactory));
  EXPECT_TRUE(testing::IsLoaded(sample));
}

TEST_F(RegFreeDirectCOMLibrary, BareNameOrNoText_IsRefused) {
  tree.CopyFile(kSampleLibrary, "TessomaSample.dll");
  std::filesystem::path previous = std::filesystem::current_path();
  // The library does lie in the current folder here, so only the refusal of bare names can make
  // the call fail. The current folder belongs to the whole process and is put back before the
  // checks.
  std::filesystem::current_path(tree.Root());
  ComPtr<IUnknown> fromCurrentFolder = Create(u"TessomaSample.dll", u"SampleClass");
  std::filesystem::current_path(previous);
  EXPECT_FALSE(fromCurrentFolder);
  EXPECT_EQ(LastError(), "cannot load TessomaSample.dll: not a path");

  EXPECT_EQ(getInstanceEx(nullptr, nullptr, -1), nullptr);
  EXPECT_EQ(LastError(), "no component library given");
}

}  // namespace
}  // namespace tessoma
