/*
 * Keeps one process-wide table of class factories and creates objects from it. Creation looks
 * among the registered classes first, then asks the resolvers in the order they were added. One
 * mutex guards both lists.
 */
#include "platform/com/classtable.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace tessoma {

namespace {
struct ClassTable {
  std::mutex lock;
  std::unordered_map<CLSID, ClassFactoryFn> classes;
  std::vector<ClassResolverFn> resolvers;
};

ClassTable& Table() {
  static ClassTable table;
  return table;
}
}  // namespace

void CoRegisterClass(const CLSID& clsid, ClassFactoryFn factory) {
  std::lock_guard guard(Table().lock);
  Table().classes[clsid] = std::move(factory);
}

void CoUnregisterClass(const CLSID& clsid) {
  std::lock_guard guard(Table().lock);
  Table().classes.erase(clsid);
}

void CoAddClassResolver(ClassResolverFn resolver) {
  std::lock_guard guard(Table().lock);
  Table().resolvers.push_back(std::move(resolver));
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, std::uint32_t context, const IID& riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  ClassFactoryFn factory;
  {
    std::lock_guard guard(Table().lock);
    if (auto it = Table().classes.find(clsid); it != Table().classes.end()) {
      // A copy, so unregistering the class after the lock is released cannot destroy the factory
      // while it runs.
      factory = it->second;
    } else {
      // Resolvers run under the lock, so they must not call back into this table: std::mutex is
      // not recursive.
      for (auto& resolve : Table().resolvers) {
        if (auto found = resolve(clsid)) {
          factory = std::move(*found);
          break;
        }
      }
    }
  }
  if (!factory) return REGDB_E_CLASSNOTREG;
  if (outer) return CLASS_E_NOAGGREGATION;
  // Outside the lock: a factory may itself create objects.
  return factory(riid, ppv);
}

}  // namespace tessoma
