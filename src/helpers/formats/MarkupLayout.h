#pragma once
// XML (and XHTML-style HTML) read as a sequence of tokens that keep their
// bytes: reformatting only changes the blanks between tags where they are
// layout, so text, references, attribute values and every byte of a
// preserved element come out as written. The scanner also enforces what a
// lenient tree parser lets through: one root, no text outside it, only
// characters and references XML allows, no bare "&".
#include <cstddef>
#include <string>

// Why the text is not a well-formed XML document as far as the scanner sees
// (empty when it sees nothing wrong), with the 1-based line in *line.
std::string XmlDocumentProblem(const std::string& bytes, int* line);

// The document laid out with `unit` per level; empty with *why set when it
// cannot be laid out safely. Blanks inside an element that holds text, in an
// element of blanks only, and anywhere under xml:space="preserve", <pre>,
// <textarea>, <script> or <style> stay byte for byte. `html` keeps blanks
// only where the input had some (inline layout depends on them) and refuses
// a non-void HTML element written self-closing, which a browser reads as an
// open tag.
std::string LayOutMarkup(const std::string& bytes, const std::string& unit, bool html, std::string* why);
