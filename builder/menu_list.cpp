// Reading the menu list: its lines of title|path from the list's bytes, and
// how far a reader of the list must go for a build to have them all.

#include <cstring>

#include "stages.h"

namespace builder {

namespace {

const char byteOrderMark[] = "\xEF\xBB\xBF";
constexpr uint32_t markLength = sizeof byteOrderMark - 1;

}  // namespace

void MenuListReadLimit::add(uint8_t byte) {
  if (complete_) return;
  if (afterCr_) {
    afterCr_ = false;
    if (byte == '\n') return;  // CR LF is one line end
  }
  if (lines_ == listLineLimit) {
    complete_ = true;  // a byte past the last line read: the list goes on
    return;
  }
  if (byte == '\n' || byte == '\r') {
    afterCr_ = byte == '\r';
    lineBytes_ = 0;
    lines_++;
    return;
  }
  // The byte-order mark's bytes, as they come, count until the mark is
  // whole, and then none of them.
  if (lines_ == 0 && markBytes_ < markLength && lineBytes_ == markBytes_ &&
      byte == uint8_t(byteOrderMark[markBytes_])) {
    lineBytes_ = ++markBytes_ == markLength ? 0 : lineBytes_ + 1;
    return;
  }
  if (++lineBytes_ > lineLimit) complete_ = true;
}

namespace {

// The list read one byte at a time, from its bytes or from its stream:
// past the last byte there is the end of the list, or a failed read when
// reading stopped with an error there. Bytes read may be given back, to be
// read again next.
class ListCursor {
 public:
  static constexpr int end = MenuList::endOfList;
  static constexpr int failed = MenuList::readError;

  explicit ListCursor(const MenuList &list) : list_(list) {}
  int next() {
    if (!ahead_.empty()) {
      const int c = ahead_.back();
      ahead_.pop_back();
      return c;
    }
    if (over_) return over_;  // the stream is not asked again
    int c;
    if (list_.stream) {
      c = list_.stream();
      if (c < 0 && c != end) c = failed;
    } else if (at_ < list_.bytes.size()) {
      c = list_.bytes[at_++];
    } else {
      c = list_.readFailed ? failed : end;
    }
    if (c < 0) over_ = c;
    return c;
  }
  void back(int c) { ahead_.push_back(c); }  // what next() returned
  bool atEnd() {
    const int c = next();
    back(c);
    return c == end;
  }
  // Whether the list starts as a CAR file does; its bytes stay unread.
  bool startsAsCar() {
    uint8_t start[cartridge::carSignatureLength];
    size_t have = 0;
    for (; have < sizeof start; have++) {
      const int c = next();
      if (c < 0) {
        back(c);
        break;
      }
      start[have] = uint8_t(c);
    }
    for (size_t i = have; i-- > 0;) back(start[i]);
    return cartridge::startsAsCar(start, have);
  }

 private:
  const MenuList &list_;
  size_t at_ = 0;
  int over_ = 0;            // end or failed, once the stream gave it
  std::vector<int> ahead_;  // given back, the next to read last
};

bool isLineEnd(int c) { return c == '\n' || c == '\r'; }

// After a CR: an LF right behind it belongs to the same line end; any other
// byte is the start of the next line. False when that read failed.
bool finishLineEnd(ListCursor &cursor, int c) {
  if (c != '\r') return true;
  int next = cursor.next();
  if (next == ListCursor::failed) return false;
  if (next != '\n') cursor.back(next);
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
// lineLimit bytes before its end; a byte-order mark that starts the first
// line is none of them.
ListLine readLine(ListCursor &cursor, bool firstLine) {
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
      if (title == byteOrderMark) {
        title.clear();
        length = 0;
      }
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
  ListCursor cursor(list);
  if (cursor.startsAsCar()) {
    read.isCartridge = true;
    return read;
  }
  while (!cursor.atEnd()) {
    if (read.lines.size() == listLineLimit) {
      // A byte past the last line: the list goes on, unread.
      const int c = cursor.next();
      read.goesOn = c >= 0;
      break;
    }
    read.lines.push_back(readLine(cursor, read.lines.empty()));
    LineKind kind = read.lines.back().kind;
    if (kind == LineKind::tooLong || kind == LineKind::unreadable) break;
  }
  return read;
}

}  // namespace builder
