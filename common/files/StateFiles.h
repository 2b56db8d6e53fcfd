#pragma once

#include <QString>

namespace vela {

// The installation's small state files: one line in the system code page followed by CR LF.
namespace statefile {
inline constexpr char16_t LastAccount[] = u"bin/user/user.txt";
inline constexpr char16_t RememberPassword[] = u"bin/user/ex/jizhumima.txt";
inline constexpr char16_t AutoLogin[] = u"bin/user/ex/zidongdenglu.txt";
inline constexpr char16_t LastTip[] = u"bin/user/ex/topisname.txt";
inline constexpr char16_t LastMessageTitle[] = u"bin/user/ex/rightfootbiaoti.txt";
inline constexpr char16_t LastAccountMessageTitle[] = u"bin/user/ex/userrightfootbiaoti.txt";
} // namespace statefile

class StateFiles final
{
public:
    explicit StateFiles(QString installRoot);

    const QString& installRoot() const { return m_root; }
    QString path(QStringView relative) const;

    // Replaces the file with value + CR LF; returns false when it could not be written.
    bool write(QStringView relative, const QString& value) const;
    // The first line without its end; empty when the file is missing or unreadable.
    QString read(QStringView relative) const;
    // The first line, creating a missing file with the default the installation ships.
    QString readOrCreate(QStringView relative) const;
    bool exists(QStringView relative) const;

    // Creates every missing file under bin/user/ with its default.
    void ensureDefaults() const;
    static QString defaultFor(QStringView relative);

    // A setting is on when the numeric value of its line is 1.
    static bool isOn(const QString& line);

private:
    QString m_root;
};

} // namespace vela
