#include "vl/foundation/clsLanguage.h"

#include <QWidget>

clsLanguage::clsLanguage() = default;

bool clsLanguage::isEnglish() const {
    return m_language.isEmpty() || m_language.compare(QLatin1String("English"), Qt::CaseInsensitive) == 0;
}

void clsLanguage::setLanguage(const QString& name) {
    m_language = QStringLiteral("English");
    Q_UNUSED(name);
}

void clsLanguage::LoadAppTitle() {}

QString clsLanguage::LoadResMessage(const QString& section, const QString& key, const QString& defaultText,
                                    const QStringList& values) const {
    Q_UNUSED(section);
    Q_UNUSED(key);
    Q_UNUSED(values);
    return defaultText;
}

QString clsLanguage::LoadResMessage(const QString& section, const QString& key, const QString& defaultText,
                                    std::initializer_list<QVariant> values) const {
    QStringList texts;
    for (const QVariant& v : values)
        texts << v.toString();
    return LoadResMessage(section, key, defaultText, texts);
}

void clsLanguage::LoadRes(QWidget* window) const { Q_UNUSED(window); }

clsLanguage& g_oLanguage() {
    static clsLanguage language;
    return language;
}
