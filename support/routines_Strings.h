// Small text routines: separator-delimited fields, trailing backslashes of directory
// paths, and folder names made from arbitrary text. Fields are counted from 1.
#pragma once
#include <string>

namespace vcl {
class TStrings;
}

namespace support {

using AnsiString = std::string;

// Number of fields of text split at sep: every sep counts, plus one when the text
// is not empty and does not end with sep ('' 0, 'a;b;' 2, ';' 1, 'a;;b' 3).
int CountFields(const AnsiString& text, char sep);

// The n-th field (1-based); n of 1 or less gives the first. The last field runs to
// the end of the text; asking past the last separator gives ''.
AnsiString ExtractField(const AnsiString& text, int n, char sep);

// Clears list, then adds the CountFields fields of text in order: empty fields as
// empty lines, but no line for a single trailing separator.
void SplitToList(const AnsiString& text, char sep, vcl::TStrings* list);

AnsiString AddTrailingBackslash(const AnsiString& path);     // unless empty or ends with '\'
AnsiString RemoveTrailingBackslash(const AnsiString& path);  // removes one '\' at most

// Everything after the first ':' ('C:\Program Files' gives '\Program Files'); '' without one.
AnsiString TextAfterColon(const AnsiString& path);

// Text as one file or folder name: '/' becomes '-', and the characters
// " * : ; < > ? \ | are dropped; every other byte stays.
AnsiString MakeValidFileName(const AnsiString& text);
// The text in double quotes, as a command or batch line takes a path.
inline AnsiString Quoted(const AnsiString& text) { return "\"" + text + "\""; }

}  // namespace support
