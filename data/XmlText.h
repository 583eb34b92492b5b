#pragma once

#include <string>
#include <string_view>

// Texts that go into XML files, and the check of a written document.

// The text made fit for an XML document: valid UTF-8 of characters XML 1.0 allows. Every
// byte that does not begin a valid UTF-8 sequence, and every character XML forbids (control
// characters other than tab, line feed and carriage return, U+FFFE, U+FFFF), becomes U+FFFD.
std::string XmlCharacters(std::string_view text);

// Whether bytes are a well-formed XML document: valid UTF-8 of allowed characters with one
// root element, tags and references well formed. False with the reason (and where) in strError.
bool CheckXmlDocument(std::string_view bytes, std::string& strError);
