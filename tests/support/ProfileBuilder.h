#pragma once

#include "vl/projects/clsProfile.h"
#include "vl/projects/clsURL.h"

#include <QString>
#include <QStringList>

// Web-site profiles for tests of the main program: project and site, the contact a submission needs,
// URLs and chosen engines; save() writes them where the program reads them.
//     ProfileBuilder("Bakeries", "Harbour Lights").urls({"http://bakery.example/"}).engines({"Alpha"}).save();
namespace orvel::test {

class ProfileBuilder {
public:
    ProfileBuilder(const QString& project, const QString& site) {
        m_profile.Project = project;
        m_profile.WebSite = site;
    }

    // The contact fields a submission fills in: a title, a mail address and a name.
    ProfileBuilder& contact(const QString& title = QStringLiteral("Fresh bread & cakes"),
                            const QString& email = QStringLiteral("ann@example.org"),
                            const QString& name = QStringLiteral("Ann Lee")) {
        m_profile.Title = title;
        m_profile.Email = email;
        m_profile.ContactName = name;
        return *this;
    }
    ProfileBuilder& urls(const QStringList& addresses) {
        if (!m_profile.URL)
            m_profile.URL.emplace();
        for (const QString& address : addresses) {
            vl::clsURL record;
            record.setURL(address);
            m_profile.URL->add(record, address);
        }
        return *this;
    }
    ProfileBuilder& engines(const QStringList& names) {
        if (!m_profile.AutoEngine)
            m_profile.AutoEngine.emplace();
        for (const QString& name : names)
            m_profile.AutoEngine->add(name, name);
        return *this;
    }
    ProfileBuilder& mailReport(const QString& to, const QString& subject) {
        m_profile.SubmitReport = 1;
        m_profile.SentTo = to;
        m_profile.Subject = subject;
        return *this;
    }

    vl::clsProfile& profile() { return m_profile; }
    // Writes the profile, its URLs and its chosen engines into the program folder.
    vl::clsProfile& save() {
        m_profile.SaveSettings();
        return m_profile;
    }

private:
    vl::clsProfile m_profile;
};

} // namespace orvel::test
