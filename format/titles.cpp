// Titles: UTF-8 to internal codes as the builder writes them, and internal
// codes back to the UTF-8 characters that become them.
#include <array>
#include <cstring>
#include <optional>

#include "cartridge.h"

namespace cartridge {

// The characters beyond ASCII that the menu font carries, with their ATASCII
// codes. Ë and ë have no glyph of their own and show as plain E and e; ± is
// the font's hollow diamond.
const TitleCharacter titleCharacters[] = {
    {"£", 0x08}, {"±", 0x1B},
    {"Ä", 0x19, "A"}, {"Ë", 0x45, "E"}, {"Ó", 0x10, "O"}, {"Ö", 0x07, "O"}, {"Ü", 0x15, "U"},
    {"ß", 0x0A, "ss"}, {"ä", 0x14, "a"}, {"ë", 0x65, "e"}, {"ó", 0x0F, "o"}, {"ö", 0x06, "o"},
    {"ü", 0x09, "u"}, {"Ą", 0x17, "A"}, {"ą", 0x01, "a"}, {"Ć", 0x16, "C"}, {"ć", 0x03, "c"},
    {"Ę", 0x12, "E"}, {"ę", 0x05, "e"}, {"Ł", 0x0B, "L"}, {"ł", 0x0C, "l"}, {"Ń", 0x0D, "N"},
    {"ń", 0x0E, "n"}, {"Ś", 0x04, "S"}, {"ś", 0x13, "s"}, {"Ź", 0x18, "Z"}, {"ź", 0x02, "z"},
    {"Ż", 0x00, "Z"}, {"ż", 0x1A, "z"},
    {"←", 0x1E}, {"↑", 0x1C}, {"→", 0x1F}, {"↓", 0x1D},
};
const size_t titleCharacterCount = sizeof titleCharacters / sizeof titleCharacters[0];

namespace {

constexpr uint8_t atasciiSpace = 0x20;

// ASCII that ATASCII uses for other signs: the braces show as triangles,
// the tilde as the clear-screen arrow. ATASCII's own { is no character's.
constexpr uint8_t leftTriangle = 0x7E, rightTriangle = 0x7F, clearArrow = 0x7D;
constexpr uint8_t atasciiBrace = 0x7B;

uint8_t asciiToAtascii(uint8_t c) {
  return c == '{' ? leftTriangle : c == '}' ? rightTriangle : c == '~' ? clearArrow : c;
}

// How many bytes a character takes that starts with `lead` (not ASCII):
// the two-byte sequences of the letters, the three-byte ones of the arrows;
// any other byte stands alone.
size_t sequenceLength(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xC5) return 2;
  if (lead == 0xE2) return 3;
  return 1;
}

// The ATASCII code of a character the font shows, or nothing.
std::optional<uint8_t> lookUp(const uint8_t *sequence, size_t length) {
  for (size_t i = 0; i < titleCharacterCount; i++) {
    const char *utf8 = titleCharacters[i].utf8;
    if (strlen(utf8) == length && memcmp(utf8, sequence, length) == 0) return titleCharacters[i].atascii;
  }
  return std::nullopt;
}

// Latin letters with a mark that the font lacks, as the plain letters a
// reader takes for them: é as e, ñ as n, Æ as AE. The letters of Latin-1
// Supplement and Latin Extended-A, $C3 $80 to $C5 $BF; the ones the font
// shows (the Polish and German letters) are not here.
struct PlainLetter {
  const char *utf8;
  const char *plain;
};
const PlainLetter plainLetters[] = {
    {"À", "A"}, {"Á", "A"}, {"Â", "A"}, {"Ã", "A"}, {"Å", "A"}, {"Æ", "AE"}, {"Ç", "C"},
    {"È", "E"}, {"É", "E"}, {"Ê", "E"}, {"Ì", "I"}, {"Í", "I"}, {"Î", "I"}, {"Ï", "I"},
    {"Ð", "D"}, {"Ñ", "N"}, {"Ò", "O"}, {"Ô", "O"}, {"Õ", "O"}, {"Ø", "O"}, {"Ù", "U"},
    {"Ú", "U"}, {"Û", "U"}, {"Ý", "Y"}, {"Þ", "TH"},
    {"à", "a"}, {"á", "a"}, {"â", "a"}, {"ã", "a"}, {"å", "a"}, {"æ", "ae"}, {"ç", "c"},
    {"è", "e"}, {"é", "e"}, {"ê", "e"}, {"ì", "i"}, {"í", "i"}, {"î", "i"}, {"ï", "i"},
    {"ð", "d"}, {"ñ", "n"}, {"ò", "o"}, {"ô", "o"}, {"õ", "o"}, {"ø", "o"}, {"ù", "u"},
    {"ú", "u"}, {"û", "u"}, {"ý", "y"}, {"þ", "th"}, {"ÿ", "y"},
    {"Ā", "A"}, {"ā", "a"}, {"Ă", "A"}, {"ă", "a"}, {"Ĉ", "C"}, {"ĉ", "c"}, {"Ċ", "C"},
    {"ċ", "c"}, {"Č", "C"}, {"č", "c"}, {"Ď", "D"}, {"ď", "d"}, {"Đ", "D"}, {"đ", "d"},
    {"Ē", "E"}, {"ē", "e"}, {"Ĕ", "E"}, {"ĕ", "e"}, {"Ė", "E"}, {"ė", "e"}, {"Ě", "E"},
    {"ě", "e"}, {"Ĝ", "G"}, {"ĝ", "g"}, {"Ğ", "G"}, {"ğ", "g"}, {"Ġ", "G"}, {"ġ", "g"},
    {"Ģ", "G"}, {"ģ", "g"}, {"Ĥ", "H"}, {"ĥ", "h"}, {"Ħ", "H"}, {"ħ", "h"}, {"Ĩ", "I"},
    {"ĩ", "i"}, {"Ī", "I"}, {"ī", "i"}, {"Ĭ", "I"}, {"ĭ", "i"}, {"Į", "I"}, {"į", "i"},
    {"İ", "I"}, {"ı", "i"}, {"Ĳ", "IJ"}, {"ĳ", "ij"}, {"Ĵ", "J"}, {"ĵ", "j"}, {"Ķ", "K"},
    {"ķ", "k"}, {"ĸ", "k"}, {"Ĺ", "L"}, {"ĺ", "l"}, {"Ļ", "L"}, {"ļ", "l"}, {"Ľ", "L"},
    {"ľ", "l"}, {"Ŀ", "L"}, {"ŀ", "l"}, {"Ņ", "N"}, {"ņ", "n"}, {"Ň", "N"}, {"ň", "n"},
    {"ŉ", "n"}, {"Ŋ", "N"}, {"ŋ", "n"}, {"Ō", "O"}, {"ō", "o"}, {"Ŏ", "O"}, {"ŏ", "o"},
    {"Ő", "O"}, {"ő", "o"}, {"Œ", "OE"}, {"œ", "oe"}, {"Ŕ", "R"}, {"ŕ", "r"}, {"Ŗ", "R"},
    {"ŗ", "r"}, {"Ř", "R"}, {"ř", "r"}, {"Ŝ", "S"}, {"ŝ", "s"}, {"Ş", "S"}, {"ş", "s"},
    {"Š", "S"}, {"š", "s"}, {"Ţ", "T"}, {"ţ", "t"}, {"Ť", "T"}, {"ť", "t"}, {"Ŧ", "T"},
    {"ŧ", "t"}, {"Ũ", "U"}, {"ũ", "u"}, {"Ū", "U"}, {"ū", "u"}, {"Ŭ", "U"}, {"ŭ", "u"},
    {"Ů", "U"}, {"ů", "u"}, {"Ű", "U"}, {"ű", "u"}, {"Ų", "U"}, {"ų", "u"}, {"Ŵ", "W"},
    {"ŵ", "w"}, {"Ŷ", "Y"}, {"ŷ", "y"}, {"Ÿ", "Y"}, {"Ž", "Z"}, {"ž", "z"}, {"ſ", "s"},
};

const char *plainLetter(const uint8_t *sequence, size_t length) {
  for (const PlainLetter &letter : plainLetters)
    if (strlen(letter.utf8) == length && memcmp(letter.utf8, sequence, length) == 0) return letter.plain;
  return nullptr;
}

}  // namespace

uint8_t internalToAtascii(uint8_t code) {
  switch (code & 0x60) {
    case 0x00:
    case 0x20: return uint8_t(code + 0x20);
    case 0x40: return uint8_t(code - 0x40);
    default: return code;
  }
}

const char *plainLetterOf(const uint8_t *sequence, size_t length) {
  for (size_t i = 0; i < titleCharacterCount; i++) {
    const TitleCharacter &c = titleCharacters[i];
    if (c.plain && strlen(c.utf8) == length && memcmp(c.utf8, sequence, length) == 0) return c.plain;
  }
  return plainLetter(sequence, length);
}

uint8_t atasciiToInternal(uint8_t atascii) {
  switch (atascii & 0x60) {
    case 0x00: return uint8_t(atascii + 0x40);
    case 0x20:
    case 0x40: return uint8_t(atascii - 0x20);
    default: return atascii;
  }
}

uint32_t encodeTitle(uint8_t *dest, uint32_t cells, const char *title, size_t length) {
  auto at = [title, length](size_t i) -> uint8_t { return i < length ? uint8_t(title[i]) : 0; };
  size_t read = 0;
  uint32_t cell = 0;
  while (cell < cells) {
    const uint8_t lead = at(read++);
    if (lead == 0x00) break;
    uint8_t atascii = atasciiSpace;
    if (lead >= 0x20 && lead <= 0x7F) {
      atascii = asciiToAtascii(lead);
    } else if (size_t n = sequenceLength(lead); n > 1) {
      uint8_t sequence[3] = {lead};
      for (size_t i = 1; i < n; i++) sequence[i] = at(read++);
      if (std::optional<uint8_t> shown = lookUp(sequence, n)) {
        atascii = *shown;
      } else if (const char *plain = plainLetter(sequence, n)) {
        // One cell a plain letter, as far as the cells go.
        for (; *plain && cell < cells; plain++) dest[cell++] = atasciiToInternal(uint8_t(*plain));
        continue;
      }
    }
    dest[cell++] = atasciiToInternal(atascii);
  }
  return cell;
}

const char *titleCharacter(uint8_t code) {
  static const auto ascii = [] {
    std::array<std::array<char, 2>, 0x80> table{};
    // DEL ($7F) passes unchanged and shows as the right triangle, as } does.
    for (int c = 0x20; c < 0x7F; c++) table[size_t(asciiToAtascii(uint8_t(c)))][0] = char(c);
    return table;
  }();
  if (code >= 0x80) return nullptr;
  const uint8_t atascii = internalToAtascii(code);
  if (atascii >= atasciiSpace) return atascii == atasciiBrace ? nullptr : ascii[atascii].data();
  for (size_t i = 0; i < titleCharacterCount; i++)
    if (titleCharacters[i].atascii == atascii) return titleCharacters[i].utf8;
  return nullptr;
}

std::string decodeTitle(const uint8_t *cells, uint32_t count) {
  std::string text;
  for (uint32_t i = 0; i < count; i++) {
    const char *character = titleCharacter(cells[i]);
    text += character ? character : "\xEF\xBF\xBD";
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace cartridge
