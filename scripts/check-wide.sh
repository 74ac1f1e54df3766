#!/usr/bin/env bash
# Fails when a source of the project uses libstdc++'s or glibc's wide-character types and
# functions. Under winelib wchar_t is 2 bytes (WCHAR), but libstdc++ and glibc were built with
# a 4-byte wchar_t: std::wstring, std::wcout, wcslen and their kin read and write past the ends
# of the program's UTF-16 texts. Use WideString, WCHAR buffers and the Win32 string calls.
#
#   check-wide.sh SOURCE_DIR
set -uo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top" || exit 2
pattern='std::(w(string|string_view|ostream|istream|iostream|ostringstream|istringstream|stringstream|ofstream|ifstream|fstream|streambuf|regex|cout|cerr|clog|cin|smatch|cmatch)|basic_string<wchar_t|basic_string_view<wchar_t|to_wstring|wstring_convert|wbuffer_convert)\b|\b(wcs(len|nlen|cpy|ncpy|cat|ncat|cmp|ncmp|casecmp|ncasecmp|chr|rchr|str|tok|tol|toul|toll|toull|tod|tof|dup|spn|cspn|pbrk|coll|xfrm|ftime|rtombs|tombs)|wmem(cpy|move|set|cmp|chr)|[fsv]?w(printf|scanf)|vsw(printf|scanf)|fgetws|fputws|getwc|putwc|towlower|towupper|isw(alpha|digit|space|upper|lower|alnum|punct|print|xdigit|cntrl|graph)|mbstowcs|wcstombs|mbrtowc|wcrtomb|btowc|wctob)\s*\('
hits=$(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' 2>/dev/null | xargs -r grep -nE "$pattern" 2>/dev/null \
       | grep -vE '^[^:]+:[0-9]+:\s*(//|\*)')
if [ -n "$hits" ]; then
  echo "Wide-character types or functions of libstdc++/glibc (4-byte wchar_t) in the sources:"
  echo "$hits"
  exit 1
fi
echo "no libstdc++ or glibc wide-character types or functions"
