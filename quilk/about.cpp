#include "quilk/about.h"

#include "quilk/QuilkFrm.h"

#include "platform/Shell.h"

#include <QColor>
#include <QFont>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace quilk {

namespace {
constexpr char kBuild[] = "1284";
}

void paintQuilletBackground(QWidget* window) {
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(24, 123, 182));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

void styleQuilletLabel(QWidget* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    auto* shadow = new QGraphicsDropShadowEffect(label);
    shadow->setBlurRadius(0);
    shadow->setOffset(1, 1);
    shadow->setColor(Qt::black);
    label->setGraphicsEffect(shadow);
}

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TAboutForm"));
    setWindowTitle(QStringLiteral("About Tresswick Quillet..."));
    setFixedSize(436, 203);
    paintQuilletBackground(this);

    lTarget = new QLabel(QStringLiteral("tresswick quillet"), this);
    lTarget->setObjectName(QStringLiteral("lTarget"));
    QFont bold = lTarget->font();
    bold.setBold(true);
    bold.setPointSize(10);
    lTarget->setFont(bold);
    lTarget->setGeometry(212, 14, 201, 17);

    lVersion = new QLabel(QStringLiteral("Version 1.0 "), this);
    lVersion->setObjectName(QStringLiteral("lVersion"));
    lVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lVersion->setGeometry(232, 36, 180, 19);
    // FormCreate: the build number follows the design text.
    lVersion->setText(lVersion->text() + QStringLiteral(" [Build ") + QLatin1String(kBuild) + QStringLiteral("]"));

    lNotice = new QLabel(QStringLiteral("Copyright (c) Tresswick Software. All rights reserved."), this);
    lNotice->setObjectName(QStringLiteral("lNotice"));
    lNotice->setGeometry(32, 98, 380, 17);
    lInvitation = new QLabel(QStringLiteral("Visit our web site for news and updates of Tresswick Quillet."), this);
    lInvitation->setObjectName(QStringLiteral("lInvitation"));
    lInvitation->setGeometry(32, 122, 380, 17);
    for (QLabel* label : {lTarget, lVersion, lNotice, lInvitation})
        styleQuilletLabel(label);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(120, 164, 80, 23);
    bWebsite = new QPushButton(QStringLiteral("&Visit Website..."), this);
    bWebsite->setObjectName(QStringLiteral("bWebsite"));
    bWebsite->setGeometry(208, 164, 121, 23);
    bWebsite->setDefault(true);
    setTabOrder(bWebsite, btnOK);
    bWebsite->setFocus();

    connect(btnOK, &QPushButton::clicked, this, [this] { close(); });
    connect(bWebsite, &QPushButton::clicked, this, [this] { bWebsiteClick(); });
}

void TAboutForm::bWebsiteClick() {
    platform::openDocument(QLatin1String(kMakerSite) + QStringLiteral("?about&ver=") + QLatin1String(kBuild));
    websiteFlag = 1;
    close();
}

} // namespace quilk
