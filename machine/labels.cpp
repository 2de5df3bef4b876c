// ld65 label files (-Ln): one label a line, "al 00B000 .name".
#include <fstream>
#include <sstream>

#include "machine.h"

namespace machine {

std::map<std::string, uint16_t> readLabels(const std::string& path) {
  std::map<std::string, uint16_t> labels;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string tag, value, name;
    if (!(fields >> tag >> value >> name) || tag != "al") continue;
    if (!name.empty() && name[0] == '.') name.erase(0, 1);
    labels[name] = uint16_t(std::stoul(value, nullptr, 16));
  }
  return labels;
}

}  // namespace machine
