/*
 * Builds ICU's immutable alphabetic index and collator for a locale once per instance and keeps
 * them in a shared, constant Data, so copies of an IndexedCollation share one build. placeBuckets
 * turns the index's buckets into section titles: each normal label gets a section of its own in
 * bucket order, and the underflow, inflow and overflow buckets all map to one "#" section appended
 * last. sectionForText asks the index for a text's bucket and looks up its section, and lessThan
 * asks the collator. When ICU fails, everything falls into "#" and lessThan answers false, so
 * stable sorts keep the input order.
 */
#include "platform/kits/pinyin/IndexedCollation.h"

#include "platform/foundation/Log.h"

#include <unicode/alphaindex.h>
#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <vector>

namespace platform {

namespace {

const QString kOtherTitle = QStringLiteral("#");

icu::UnicodeString toIcu(const QString &text)
{
    // QChar and UChar are both 16-bit UTF-16 code units, so the buffer is passed as it is, with
    // its length counted in units.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QLocale &locale)
{
    // The "C" locale has no index of its own; English has the plain A to Z.
    if (locale.language() == QLocale::C)
        return icu::Locale::getEnglish();
    return icu::Locale(locale.name().toLatin1().constData());
}

} // namespace

struct IndexedCollation::Data
{
    std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> index;
    std::unique_ptr<icu::Collator> collator;
    QStringList titles;
    // The section of each of the index's buckets: its label's, or "#" for the buckets before,
    // between and after the labels.
    std::vector<int> sectionOfBucket;

    explicit Data(const QLocale &locale)
    {
        const icu::Locale where = icuLocale(locale);
        UErrorCode status = U_ZERO_ERROR;
        icu::AlphabeticIndex builder(where, status);
        if (U_SUCCESS(status))
            index.reset(builder.buildImmutableIndex(status));
        // The status may come from either the builder or buildImmutableIndex. A failed build
        // leaves the index null, so placeBuckets makes no bucket sections and only "#" remains.
        if (U_FAILURE(status)) {
            Log::write(QStringLiteral("IndexedCollation: no alphabetic index for %1 (%2); one section only")
                           .arg(locale.name(), QLatin1String(u_errorName(status))));
            index.reset();
        }
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(where, status));
        if (U_FAILURE(status)) {
            Log::write(QStringLiteral("IndexedCollation: no collator for %1 (%2); texts keep their order")
                           .arg(locale.name(), QLatin1String(u_errorName(status))));
            collator.reset();
        }
        placeBuckets();
    }

    void placeBuckets()
    {
        const int buckets = index ? index->getBucketCount() : 0;
        for (int i = 0; i < buckets; ++i) {
            const icu::AlphabeticIndex::Bucket *bucket = index->getBucket(i);
            if (bucket->getLabelType() == U_ALPHAINDEX_NORMAL) {
                sectionOfBucket.push_back(int(titles.size()));
                titles.append(fromIcu(bucket->getLabel()));
            } else {
                sectionOfBucket.push_back(-1);
            }
        }
        // "#" is always the last title, which sectionForText relies on when it takes the size
        // minus one as its fallback. For labels A to Z, the underflow bucket 0 and the overflow
        // bucket 27 both map to section 26, "#".
        const int other = int(titles.size());
        titles.append(kOtherTitle);
        for (int &section : sectionOfBucket) {
            if (section < 0)
                section = other;
        }
    }
};

IndexedCollation IndexedCollation::currentCollation()
{
    return IndexedCollation(QLocale());
}

IndexedCollation::IndexedCollation(const QLocale &locale)
    : m_data(std::make_shared<const Data>(locale))
{
}

QStringList IndexedCollation::sectionTitles() const
{
    return m_data->titles;
}

int IndexedCollation::sectionForSectionIndexTitleAtIndex(int index) const
{
    return index;
}

int IndexedCollation::sectionForText(const QString &text) const
{
    const int other = int(m_data->titles.size()) - 1;
    if (!m_data->index)
        return other;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t bucket = m_data->index->getBucketIndex(toIcu(text), status);
    // A failed lookup, or a bucket index outside the table, sends the text to "#" instead of
    // indexing past sectionOfBucket.
    if (U_FAILURE(status) || bucket < 0 || bucket >= int32_t(m_data->sectionOfBucket.size()))
        return other;
    return m_data->sectionOfBucket[size_t(bucket)];
}

bool IndexedCollation::lessThan(const QString &a, const QString &b) const
{
    // Without a collator no text is less than another, so every pair counts as equal.
    if (!m_data->collator)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    return m_data->collator->compare(toIcu(a), toIcu(b), status) == UCOL_LESS;
}

} // namespace platform
