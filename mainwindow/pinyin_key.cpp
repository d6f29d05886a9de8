/*
 * Turns a name into lower-case Latin search keys with ICU: Han characters become pinyin syllables,
 * tone marks are dropped, and the first letter of each syllable forms the initials.
 */
#include "pinyin_key.h"

#include <QStringList>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace {

// Made once: building ICU's transliterator takes milliseconds.
icu::Transliterator* hanToLatin()
{
    static const std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            "Han-Latin; Latin-ASCII; Lower", UTRANS_FORWARD, status));
        // A transliterator that fails to build stays null, and every key then falls back to the
        // lower-cased name.
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return transliterator.get();
}

} // namespace

QString pinyinKey(const QString& name)
{
    icu::Transliterator* transliterator = hanToLatin();
    if (name.isEmpty() || !transliterator)
        return name.toLower();
    icu::UnicodeString text(reinterpret_cast<const char16_t*>(name.utf16()), int32_t(name.size()));
    transliterator->transliterate(text);
    const QString latin(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
    // ICU separates the syllables with blanks: "张三" gives "zhang san", so the initials are "zs"
    // and the key is "zs zhangsan".
    const QStringList syllables = latin.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString initials;
    for (const QString& syllable : syllables)
        initials += syllable.front();
    return initials + QLatin1Char(' ') + syllables.join(QString());
}
