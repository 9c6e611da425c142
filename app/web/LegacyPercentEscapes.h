#pragma once

#include <QString>

// Percent-escapes, as UTF-8 bytes, every character that may not stand in an address (blanks,
// quotes, brackets, '%' and everything outside ASCII among them), leaving the letters, digits
// and the address punctuation "!#$&'()*+,-./:;=?@_~" as they are. Addresses that a page or a
// caller hands over as plain text are made loadable this way.
QString addingLegacyPercentEscapes(const QString &text);
