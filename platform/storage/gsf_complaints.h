// libgsf reports some damage only by logging: a directory entry it drops, a block table item
// it skips. While a scope of this class is alive on a thread, libgsf's warnings and
// criticals on that thread are counted instead of printed, so a read can call the file
// damaged rather than hand back what is left of it. Elsewhere they are printed as usual.
// Any thread.
#pragma once

namespace tessoma::storage {

class GsfComplaints final {
 public:
  GsfComplaints();
  ~GsfComplaints();
  GsfComplaints(const GsfComplaints&) = delete;
  GsfComplaints& operator=(const GsfComplaints&) = delete;

  // True when libgsf complained since this scope began.
  [[nodiscard]] bool Any() const;

 private:
  int before_;
};

}  // namespace tessoma::storage
