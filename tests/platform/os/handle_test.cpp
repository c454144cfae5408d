// The one handle template: who owns what at construction, copies of counted kinds, and the
// POSIX traits (descriptors and folder streams) closing what they hold.
#include "platform/handle/handle.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/handle/posix.h"

namespace tessoma {
namespace {

// A C object with a count of its own, and counters for what the traits did to it.
struct FakeObject {
  int refs = 1;
  static inline int closed = 0;
};
struct CountedTraits : PointerTraits<FakeObject> {
  static FakeObject* Ref(FakeObject* p) {
    ++p->refs;
    return p;
  }
  static void Close(FakeObject* p) {
    if (--p->refs == 0) ++FakeObject::closed;
  }
};
using Counted = Handle<CountedTraits>;

struct OnceTraits : PointerTraits<FakeObject> {
  static void Close(FakeObject*) { ++FakeObject::closed; }
};
using Once = Handle<OnceTraits>;

static_assert(std::is_copy_constructible_v<Counted>);
static_assert(!std::is_copy_constructible_v<Once>, "a kind without Ref has one owner");
static_assert(!std::is_copy_constructible_v<UniqueFd>);

class PlatformOsHandle : public ::testing::Test {
 protected:
  void SetUp() override { FakeObject::closed = 0; }
};

TEST_F(PlatformOsHandle, AdoptTakesTheReferenceAndRefTakesANewOne) {
  FakeObject o;
  {
    Counted adopted = Counted::Adopt(&o);
    EXPECT_EQ(o.refs, 1);
    Counted second = Counted::Ref(&o);
    EXPECT_EQ(o.refs, 2);
    Counted copy = second;
    EXPECT_EQ(o.refs, 3);
    Counted moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(o.refs, 3);
    EXPECT_TRUE(moved == second);
  }
  EXPECT_EQ(o.refs, 0);
  EXPECT_EQ(FakeObject::closed, 1);
  EXPECT_FALSE(Counted::Ref(nullptr));
}

TEST_F(PlatformOsHandle, ResetReleaseAndPutHandOverOwnership) {
  FakeObject a, b;
  Once h = Once::Adopt(&a);
  FakeObject* out = h.release();
  EXPECT_EQ(out, &a);
  EXPECT_FALSE(h);
  EXPECT_EQ(FakeObject::closed, 0);  // released: the caller closes it

  h = Once::Adopt(&a);
  *h.put() = &b;  // put closes what was held first
  EXPECT_EQ(FakeObject::closed, 1);
  EXPECT_EQ(h.get(), &b);
  h = nullptr;
  EXPECT_EQ(FakeObject::closed, 2);
  h.reset();
  EXPECT_EQ(FakeObject::closed, 2);
}

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST_F(PlatformOsHandle, DescriptorsAndFolderStreamsAreClosedWithTheirHandle) {
  int raw = -1;
  {
    UniqueFd fd = UniqueFd::Adopt(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    raw = fd.get();
    EXPECT_TRUE(IsOpen(raw));
    UniqueFd moved = std::move(fd);
    EXPECT_FALSE(fd);
    EXPECT_EQ(fd.get(), -1);
  }
  EXPECT_FALSE(IsOpen(raw));
  EXPECT_FALSE(UniqueFd::Adopt(-1));

  int dirFd = -1;
  try {
    UniqueDir dir = UniqueDir::Adopt(::opendir("/"));
    ASSERT_TRUE(dir);
    dirFd = ::dirfd(dir.get());
    throw std::runtime_error("a listing callback that throws");
  } catch (const std::runtime_error&) {
  }
  ASSERT_NE(dirFd, -1);
  EXPECT_FALSE(IsOpen(dirFd));
}

}  // namespace
}  // namespace tessoma
