#pragma once

#include <string>

namespace renfold::bench {

// A temporary folder removed with everything in it when it goes.
class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& Root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
  void Folder(const std::string& relative) const;
  // A folder holding `entries` empty files with lower-case names (entry000000, ...).
  void WideFolder(const std::string& relative, int entries) const;
  void Write(const std::string& relative, const std::string& content) const;

 private:
  std::string root_;
};

}  // namespace renfold::bench
