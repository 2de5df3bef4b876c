// The library and the program agree: random menu lists (programs of every
// size, files that are missing, empty, no program or too long, empty and
// over-long lines and paths, titles in any bytes, a logo or none) built by
// the real tarvolin program and by buildCartridge in memory give the same
// CAR file byte for byte and the same messages in the same order.

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

#include "support.h"

namespace {

// One random build: its folder's files, the list and the arguments.
struct RandomBuild {
  std::vector<std::pair<std::string, Bytes>> files;
  std::string menu;
  std::optional<Bytes> logo;
};

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  RandomBuild next() {
    RandomBuild build;
    const int programs = pick(0, 8);
    for (int i = 0; i < programs; i++) build.files.push_back({"p" + std::to_string(i) + ".xex", program()});
    const int lines = pick(0, 30);
    const char *ends[] = {"\n", "\r\n", "\r"};
    const std::string end = ends[pick(0, 2)];
    if (pick(0, 9) == 0) build.menu = "\xEF\xBB\xBF";
    for (int k = 0; k < lines; k++) build.menu += line(programs) + end;
    if (pick(0, 3) == 0) {
      Bytes logo(size_t(pick(0, 5000)));
      for (uint8_t &b : logo) b = uint8_t(pick(0, 3) == 0 ? pick(0, 255) : 0);
      build.logo = logo;
    }
    return build;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  Bytes program() {
    switch (pick(0, 9)) {
      case 0: return {};
      case 1: return {'t', 'e', 'x', 't'};
      case 2: return programOfLength(programLimit + uint32_t(pick(1, 3000)), 1);
      case 3: return programOfLength(uint32_t(pick(100000, 300000)), uint8_t(pick(0, 255)), pick(0, 1) == 1);
      case 4: {  // a damaged tail: cut short or a header that ends below its start
        Bytes file = programOfLength(uint32_t(pick(13, 3000)), uint8_t(pick(0, 255)), false);
        if (pick(0, 1)) file.resize(file.size() - size_t(pick(1, 5)));
        else file.insert(file.end(), {0x00, 0x30, 0xFF, 0x2F, 1, 2});
        return file;
      }
      default: return programOfLength(uint32_t(pick(13, 20000)), uint8_t(pick(0, 255)), pick(0, 1) == 1);
    }
  }

  std::string title() {
    const char *titles[] = {"Demo", "Zażółć gęślą jaźń", "Grüße →", "{x}~`", "", " blank ",
                            "tab\there", "ctl\x01\x1b[31m", "Caf\xC3\xA9", "\xFF\xFE", "CARTOON"};
    std::string t = titles[pick(0, 10)];
    if (pick(0, 9) == 0) t += std::string(size_t(pick(20, 80)), 'T');
    return t;
  }

  std::string line(int programs) {
    switch (pick(0, 19)) {
      case 0: return "";
      case 1: return title();
      case 2: return title() + "|missing.xex";
      case 3: return title() + "|";
      case 4: return title() + "|" + std::string(size_t(pick(1020, 1030)), 'q');
      case 5: return std::string(size_t(pick(lineLimit - 2, lineLimit + 2)), 'x') + "|p0.xex";
      default:
        if (programs == 0) return title();
        return title() + "|p" + std::to_string(pick(0, programs - 1)) + ".xex";
    }
  }

  std::mt19937 random_;
};

// A loader over the files of `dir`, for paths relative to it.
builder::ProgramFile loadFrom(const TempDir &dir, const std::string &path, uint32_t limit) {
  struct stat info;
  if (path.empty() || stat((dir / path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return builder::ProgramFile::cannotLoad();
  Bytes bytes = readFile(dir / path);
  if (bytes.size() > limit) return builder::ProgramFile::tooLong(bytes.size());
  return builder::ProgramFile::loaded(bytes);
}

TEST(LibraryAndProgram, GiveTheSameCartridgeAndMessages) {
  Generator generator(2025);
  for (int n = 0; n < 60; n++) {
    SCOPED_TRACE(n);
    const RandomBuild random = generator.next();
    TempDir dir;
    for (const auto &file : random.files) writeFile(dir / file.first, file.second);
    writeText(dir / "menu.txt", random.menu);
    std::vector<std::string> args = {"menu.txt", "out.car"};
    if (random.logo) {
      writeFile(dir / "logo.raw", *random.logo);
      args.insert(args.begin() + 1, "logo.raw");
    }
    RunResult run = runTarvolin(dir, args);

    builder::BuildInput input;
    input.listName = "menu.txt";
    input.list.bytes = Bytes(random.menu.begin(), random.menu.end());
    input.loadProgram = [&dir](const std::string &path, uint32_t limit) { return loadFrom(dir, path, limit); };
    if (random.logo) input.logo = Bytes(random.logo->begin(), random.logo->begin() +
                                        std::min(random.logo->size(), size_t(builder::logoPixels)));
    builder::BuildResult result = builder::buildCartridge(input);
    std::string printed;
    for (const builder::Message &message : result.messages) printed += builder::messageText(message) + "\n";

    EXPECT_EQ(messages(run.output), printed);
    EXPECT_EQ(run.status, result.writable() ? 0 : 1);
    EXPECT_TRUE(readFile(dir / "out.car") == result.car) << "the CAR files differ";
  }
}

}  // namespace
