// Reading the menu list: its lines of title|path from the list's bytes, and
// how far a reader of the list must go for a build to have them all.

#include <cstring>

#include "stages.h"

namespace builder {

void MenuListReadLimit::add(uint8_t byte) {
  if (complete_) return;
  if (afterCr_) {
    afterCr_ = false;
    if (byte == '\n') return;  // CR LF is one line end
  }
  if (byte == '\n' || byte == '\r') {
    afterCr_ = byte == '\r';
    lineBytes_ = 0;
    if (++lines_ == listLineLimit) complete_ = true;
    return;
  }
  if (++lineBytes_ > lineLimit) complete_ = true;
}

namespace {

// The list's bytes read one at a time, as from a stream: past the last
// byte there is the end of the list, or a failed read when reading stopped
// with an error there.
class ListCursor {
 public:
  static constexpr int end = -1;
  static constexpr int failed = -2;

  explicit ListCursor(const MenuList &list) : list_(list) {}
  int next() {
    if (at_ < list_.bytes.size()) return list_.bytes[at_++];
    return list_.readFailed ? failed : end;
  }
  void back() { at_--; }  // after a byte that next() returned
  bool atEnd() const { return at_ >= list_.bytes.size() && !list_.readFailed; }

 private:
  const MenuList &list_;
  size_t at_ = 0;
};

bool isLineEnd(int c) { return c == '\n' || c == '\r'; }

// After a CR: an LF right behind it belongs to the same line end; any other
// byte is the start of the next line. False when that read failed.
bool finishLineEnd(ListCursor &cursor, int c) {
  if (c != '\r') return true;
  int next = cursor.next();
  if (next == ListCursor::failed) return false;
  if (next != ListCursor::end && next != '\n') cursor.back();
  return true;
}

// A field as a C string would hold it: up to its first NUL.
std::string upToNul(const std::string &field) { return field.substr(0, field.find('\0')); }

// What nextOfLine() gives besides a byte of the line.
enum LineStep { lineEnded = -1, readFailed = -2, lineTooLong = -3 };

// The next byte of the line, counted in `length`; or the line's end (a line
// end or the end of the list), a failed read, or lineTooLong once the line
// has more than lineLimit bytes before its end.
int nextOfLine(ListCursor &cursor, uint32_t &length) {
  const int c = cursor.next();
  if (c == ListCursor::failed) return readFailed;
  if (c == ListCursor::end) return lineEnded;
  if (isLineEnd(c)) return finishLineEnd(cursor, c) ? lineEnded : readFailed;
  if (++length > lineLimit) return lineTooLong;
  return c;
}

// One line. The title keeps its first titleLimit bytes (the rest up to the
// bar is skipped), the path its first pathLimit bytes (a longer path makes
// the line pathTooLong). Reading stops once the line has more than
// lineLimit bytes before its end.
ListLine readLine(ListCursor &cursor, bool firstLine) {
  static const char byteOrderMark[] = "\xEF\xBB\xBF";
  const size_t markLength = sizeof byteOrderMark - 1;
  ListLine line;
  std::string title;
  uint32_t length = 0;  // bytes of the line so far
  for (;;) {
    const int c = nextOfLine(cursor, length);
    if (c == readFailed) return {LineKind::unreadable, {}, {}};
    if (c == lineTooLong) return {LineKind::tooLong, {}, {}};
    if (c == lineEnded) break;
    if (c == '|') {
      line.kind = LineKind::program;
      break;
    }
    if (title.size() < titleLimit) title += char(c);
    if (firstLine && title.size() == markLength) {
      firstLine = false;
      if (title == byteOrderMark) title.clear();
    }
  }
  line.title = upToNul(title);
  if (line.kind == LineKind::empty) return line;

  std::string path;
  for (;;) {
    const int c = nextOfLine(cursor, length);
    if (c == readFailed) return {LineKind::unreadable, {}, {}};
    if (c == lineTooLong) return {LineKind::tooLong, {}, {}};
    if (c == lineEnded) break;
    if (path.size() < pathLimit)
      path += char(c);
    else
      line.kind = LineKind::pathTooLong;
  }
  line.path = upToNul(path);
  return line;
}

}  // namespace

ReadList readMenuList(const MenuList &list) {
  ReadList read;
  if (cartridge::startsAsCar(list.bytes.data(), list.bytes.size())) {
    read.isCartridge = true;
    return read;
  }
  ListCursor cursor(list);
  while (!cursor.atEnd() && read.lines.size() < listLineLimit) {
    read.lines.push_back(readLine(cursor, read.lines.empty()));
    LineKind kind = read.lines.back().kind;
    if (kind == LineKind::tooLong || kind == LineKind::unreadable) break;
  }
  return read;
}

}  // namespace builder
