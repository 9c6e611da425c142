#pragma once

#include <QString>

// Scripts that try what a page may do without the user, for tests to run in a real page.
namespace pageprobe {

// Calls alert, confirm and prompt in turn; their answers as a JSON text.
inline const QString dialogAnswers = QStringLiteral(
    "JSON.stringify([alert('note'), confirm('sure?'), prompt('name?', 'default')])");

} // namespace pageprobe
