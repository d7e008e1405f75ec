#pragma once

#include "vl/foundation/clsEngines.h"

#include <QString>
#include <utility>

// Engine records for tests of the main program: the fields a test cares about, the rest empty.
//     EngineBuilder("Alpha").type("DIR").build()
//     submitEngine("Alpha", "Post", url("/add"), "u=[URL]").period("7").addToEngines()
namespace orvel::test {

class EngineBuilder {
public:
    explicit EngineBuilder(const QString& name) { m_engine.Name = name; }

    EngineBuilder& type(const QString& value) { return set(&vl::clsEngines::EngineType, value); }
    EngineBuilder& addURL(const QString& value) { return set(&vl::clsEngines::AddURL, value); }
    EngineBuilder& method(const QString& value) { return set(&vl::clsEngines::Method, value); }
    EngineBuilder& action(const QString& value) { return set(&vl::clsEngines::Action, value); }
    EngineBuilder& query(const QString& value) { return set(&vl::clsEngines::Query, value); }
    EngineBuilder& country(const QString& value) { return set(&vl::clsEngines::Country, value); }
    EngineBuilder& category(const QString& value) { return set(&vl::clsEngines::Category, value); }
    EngineBuilder& period(const QString& value) { return set(&vl::clsEngines::Resumitperiod, value); }
    // A support engine: sent along with its parent, whose name it names twice.
    EngineBuilder& supportOf(const QString& parent) {
        m_engine.AddURL = parent;
        m_engine.SupportEngines = parent;
        return *this;
    }

    vl::clsEngines build() const { return m_engine; }
    operator vl::clsEngines() const { return m_engine; }

    // Adds the record to the program-wide collection (created when absent) under its name and gives
    // the stored record.
    vl::clsEngines& addToEngines() const {
        if (!vl::colEngines())
            vl::colEngines().emplace();
        vl::colEngines()->add(m_engine, m_engine.Name);
        return vl::colEngines()->item(m_engine.Name);
    }

private:
    EngineBuilder& set(QString vl::clsEngines::*field, const QString& value) {
        m_engine.*field = value;
        return *this;
    }
    vl::clsEngines m_engine;
};

// An engine the submission sends a form to: typed "Eng", its add-URL page "http://add.example/<name>".
inline EngineBuilder submitEngine(const QString& name, const QString& method, const QString& action,
                                  const QString& query) {
    EngineBuilder engine(name);
    engine.type(QStringLiteral("Eng"))
        .addURL(QStringLiteral("http://add.example/") + name)
        .method(method)
        .action(action)
        .query(query);
    return engine;
}

} // namespace orvel::test
