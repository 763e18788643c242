/*
 * Turns a filter string of '|'-separated description and pattern pairs into the name filters Qt
 * file dialogs take, and reduces a default extension to its bare suffix.
 */
#include "cadhost/desktop/file_filters.h"

#include <string>

namespace cad {

QStringList QtNameFilters(std::string_view platformFilter) {
    QStringList parts =
        QString::fromUtf8(platformFilter.data(), static_cast<qsizetype>(platformFilter.size())).split(u'|');
    QStringList filters;
    // "Text|*.txt;*.log" gives "Text (*.txt *.log)"; a last part without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            if (!pattern.trimmed().isEmpty()) patterns << pattern.trimmed();
        }
        // An empty pair ends the list, so whatever follows it is ignored.
        if (description.isEmpty() && patterns.isEmpty()) break;
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        filters << (description.isEmpty() ? patterns.join(u' ') : description) + QStringLiteral(" (") +
                       patterns.join(u' ') + u')';
    }
    if (filters.isEmpty()) filters << QStringLiteral("* (*)");
    return filters;
}

QString DefaultSuffix(std::string_view defaultExtension) {
    QString suffix =
        QString::fromUtf8(defaultExtension.data(), static_cast<qsizetype>(defaultExtension.size())).trimmed();
    // "*.dxf" and ".dxf" both end as "dxf"; "*.*" shrinks to "*" and then to nothing.
    if (suffix.startsWith(u'*')) suffix.remove(0, 1);
    if (suffix.startsWith(u'.')) suffix.remove(0, 1);
    if (suffix == u"*") suffix.clear();
    return suffix;
}

}  // namespace cad
