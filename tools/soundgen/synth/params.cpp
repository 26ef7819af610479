/*
 * Reads a parameter file into a map of strings once, then answers lookups from it, giving the
 * caller's fallback for absent names.
 */
#include "params.h"

#include <fstream>
#include <sstream>

namespace soundgen {

Params Params::load(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  Params p;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string key, value, extra;
    if (!(words >> key)) continue;
    if (!(words >> value) || (words >> extra))
      throw std::runtime_error(path + ":" + std::to_string(number) + ": expected 'name value'");
    // A repeated name overwrites the earlier value, so the last line wins.
    p.v_[key] = value;
  }
  return p;
}

double Params::get(const std::string& key, double fallback) const {
  const auto it = v_.find(key);
  // Values stay text until asked for, so a non-numeric one throws here, not in load.
  return it == v_.end() ? fallback : std::stod(it->second);
}

std::string Params::text(const std::string& key, const std::string& fallback) const {
  const auto it = v_.find(key);
  return it == v_.end() ? fallback : it->second;
}

}  // namespace soundgen
