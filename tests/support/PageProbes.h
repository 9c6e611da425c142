#pragma once

#include <QString>

// Scripts that try what a page may do without the user, for tests to run in a real page.
namespace pageprobe {

// Calls alert, confirm and prompt in turn; their answers as a JSON text.
inline const QString dialogAnswers = QStringLiteral(
    "JSON.stringify([alert('note'), confirm('sure?'), prompt('name?', 'default')])");

// Starts a second of silent audio without a user's gesture; `window.played` then becomes
// "played", or the name of the error that refused playback.
inline const QString playAudio = QStringLiteral(R"(
window.played = undefined;
(function () {
    var samples = 8000;
    var data = new DataView(new ArrayBuffer(44 + samples));
    function text(at, s) { for (var i = 0; i < s.length; ++i) data.setUint8(at + i, s.charCodeAt(i)); }
    text(0, 'RIFF'); data.setUint32(4, 36 + samples, true); text(8, 'WAVE'); text(12, 'fmt ');
    data.setUint32(16, 16, true); data.setUint16(20, 1, true); data.setUint16(22, 1, true);
    data.setUint32(24, samples, true); data.setUint32(28, samples, true);
    data.setUint16(32, 1, true); data.setUint16(34, 8, true);
    text(36, 'data'); data.setUint32(40, samples, true);
    for (var i = 0; i < samples; ++i) data.setUint8(44 + i, 128);
    var audio = new Audio(URL.createObjectURL(new Blob([data.buffer], {type: 'audio/wav'})));
    audio.play().then(function () { window.played = 'played'; }, function (e) { window.played = e.name; });
})();
true)");
inline const QString playedYet = QStringLiteral("window.played !== undefined");
inline const QString played = QStringLiteral("window.played");

} // namespace pageprobe
