#pragma once

#include <QString>

// What a contact can be found by when the user types Latin letters: the
// pinyin initials of the name ("zs" for 张三), a blank and its whole pinyin
// ("zhangsan"), in lower case. Empty for an empty name.
QString pinyinKey(const QString& name);
