#pragma once

#include <QList>
#include <QString>
#include <utility>

class CListUI;

// Builds a list from the skin "ListLayout.xml" with the attributes given, in
// order; null when the skin cannot be loaded.
CListUI* buildList(const QList<std::pair<QString, QString>>& attributes);
