// "name value" lines with # comments: the tunable figures of a synthesised sound.
#pragma once
#include <map>
#include <stdexcept>
#include <string>

namespace soundgen {

class Params {
 public:
  static Params load(const std::string& path);  // throws std::runtime_error
  double get(const std::string& key, double fallback) const;
  std::string text(const std::string& key, const std::string& fallback) const;

 private:
  std::map<std::string, std::string> v_;
};

}  // namespace soundgen
