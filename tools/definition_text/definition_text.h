// Puts a maker's text file into an installation definition, so that nobody types a
// licence as quoted lines with #nnn codes: the text (UTF-8, as editors write it) is
// converted to the definition's code page and written as the string list of the
// licence page's component.
#pragma once
#include <stdexcept>
#include <string>

namespace definition_text {

// A text that cannot go into the definition, or a definition without its place.
class Error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The lines of a UTF-8 text (a byte-order mark dropped, CR LF or LF ends a line, the
// last line's end optional) in the code page, each in the stream's quoted form.
// Error naming the line of a character the code page lacks, or of bytes that are no UTF-8.
std::string QuotedLines(const std::string& utf8, unsigned codePage, const std::string& indent);

// The definition with the text as the LicenseAgreement of its one TLicenseDlg object,
// put on the object's line so that the other lines keep their numbers. Error when the
// definition is empty, has no such object or several, or when the object states a
// LicenseAgreement of its own.
std::string WithLicence(const std::string& definition, const std::string& utf8, unsigned codePage);

}  // namespace definition_text
