# Run with -P: turns the file INPUT into C++ source OUTPUT holding the bytes
# as the array NAME and their count as NAME_len. Generated; never edit it.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR length "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT} at build time.\n"
"#include <cstdint>\n\n"
"extern const unsigned char ${NAME}[];\n"
"extern const uint32_t ${NAME}_len;\n\n"
"const unsigned char ${NAME}[] = {\n    ${bytes}\n};\n"
"const uint32_t ${NAME}_len = ${length};\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
