// Test texts are written in UTF-8 in the sources; the library sees
// Windows-1251 bytes. These convert between the two.
#ifndef SANVEL_TESTS_CP1251_H
#define SANVEL_TESTS_CP1251_H

#include <string>
#include <string_view>

namespace sanvel::test {

// UTF-8 to Windows-1251; a character the code page lacks is an error.
std::string cp1251(std::string_view utf8);
// Windows-1251 to UTF-8, for readable failure messages; 0x98 becomes U+FFFD.
std::string utf8(std::string_view cp1251Text);

}  // namespace sanvel::test

#endif
