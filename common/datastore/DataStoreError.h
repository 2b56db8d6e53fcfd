#pragma once

#include <QString>
#include <exception>
#include <string>

namespace vela {

// A failure of the data store: a number and a description, as the callers report them
// ("number description" in a toast). The operations never catch their own.
class DataStoreError final : public std::exception
{
public:
    // Reading a field where the query found no row.
    static constexpr int NoCurrentRow = 3021;
    // The settings or the schema name something the layer does not know.
    static constexpr int BadRequest = 3001;
    // The embedded database's file is not there (or cannot be made, for vela-admin init).
    static constexpr int NoDatabaseFile = 3024;

    DataStoreError(int number, QString description)
        : m_number(number), m_description(std::move(description)), m_what(toText().toStdString())
    {
    }

    int number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    // The text the client shows: the number in decimal, one space, the description.
    QString toText() const { return QString::number(m_number) + u' ' + m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_number;
    QString m_description;
    std::string m_what;
};

} // namespace vela
