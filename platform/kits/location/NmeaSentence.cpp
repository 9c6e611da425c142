#include "platform/kits/location/NmeaSentence.h"

#include "platform/foundation/ValueHelpers.h"

namespace platform {

namespace {

bool isUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The address field: a talker of two letters and a type of three; a proprietary one is 'P' with
// a maker's code and type of up to eight more. Letters are capitals, digits are allowed after
// the first two characters.
bool isAddress(const QByteArray &address)
{
    const bool proprietary = address.startsWith('P');
    if ((proprietary ? address.size() < 2 || address.size() > 9 : address.size() != 5) || !isUpperLetter(address.at(0))
        || !isUpperLetter(address.at(1)))
        return false;
    for (qsizetype i = 2; i < address.size(); ++i) {
        if (!isUpperLetter(address.at(i)) && !(address.at(i) >= '0' && address.at(i) <= '9'))
            return false;
    }
    return true;
}

} // namespace

std::optional<NmeaSentence> NmeaSentence::parse(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    const qsizetype dollar = trimmed.lastIndexOf('$');
    if (dollar < 0 || trimmed.size() - dollar > MaximumLength)
        return std::nullopt;
    const QByteArray text = trimmed.mid(dollar);
    const qsizetype star = text.size() - 3;
    if (star < 1 || text.at(star) != '*')
        return std::nullopt;
    const int high = hexDigitValue(text.at(star + 1));
    const int low = hexDigitValue(text.at(star + 2));
    quint8 sum = 0;
    for (qsizetype i = 1; i < star; ++i) {
        const char c = text.at(i);
        if (c < 0x20 || c > 0x7e || c == '*')
            return std::nullopt;
        sum ^= quint8(c);
    }
    if (high < 0 || low < 0 || sum != quint8(high * 16 + low))
        return std::nullopt;
    QList<QByteArray> fields = text.mid(1, star - 1).split(',');
    const QByteArray address = fields.takeFirst();
    if (!isAddress(address))
        return std::nullopt;
    const qsizetype talkerLength = address.startsWith('P') ? 1 : 2;
    return NmeaSentence{address.left(talkerLength), address.mid(talkerLength), std::move(fields)};
}

} // namespace platform
