#pragma once

#include "datastore/DataStore.h"

#include <QString>

namespace vela {

class Client;
class ScreenWindow;

// What the store's worker made of a request to add an app to a screen.
struct InstallStep
{
    enum class Outcome
    {
        Added,
        AlreadyAdded,
        ScreenFull,
    };
    Outcome outcome = Outcome::Added;
    QString name; // as the catalogue writes it
    QString appid;
    QString logo; // the logo's address in the catalogue
};

// The store's part of adding the app called name (as the store page gave it) to screen n of
// account, inside the caller's transaction, in two sends of one batch: the reads (the account's
// apps held, the app looked up in the catalogue by its name in any case of its Latin letters, the
// screen's ids), then the writes they allow. An
// app the screen has already, and a screen whose shownCount icons reach maxIndex, are refused
// before anything is written; otherwise the app's id is appended to the screen's ids and the
// screen's count and the install counter rise. Holding the account's row keeps another computer's
// install or delete of the same account waiting, so none is lost or doubled. Data-store errors (an
// unknown name among them) reach the caller. Worker side.
struct InstallReads
{
    DataStore::Batch::Value<QStringList> app; // appid, applogo, appname
    DataStore::Batch::Value<QString> ids;
};
InstallReads QueueInstallReads(DataStore::Batch& batch, const QString& account, int n, const QString& name);
InstallStep QueueInstallWrites(DataStore::Batch& batch, const InstallReads& reads, const QString& account,
                               int n, int shownCount, int maxIndex);
// The whole install in a transaction of its own: three round trips.
InstallStep RecordInstall(DataStore& store, const QString& account, int n, const QString& name,
                          int shownCount, int maxIndex);

// What the user sees of an install the store has answered: the refusal's toast, or the app's icon
// (named as the catalogue names it) going up as the next icon (the screen's count rises) and the
// toast that it was added. True when the icon goes up.
bool ShowInstall(Client& client, ScreenWindow& screen, const InstallStep& step);
// The toast of an install the store failed.
QString InstallFailureText(const DataStoreError& e);

// The store's part of deleting icon i (1 … count) of screen n, inside the caller's transaction in
// two sends of one batch: the account's apps held and read, then the id in that slot of the
// screen's id text, and only that one (a twin elsewhere keeps its icon), taken out, the screen's
// count lowered and the delete counter raised. With expectedId given, the slot must still hold
// that app: false, and nothing queued, when another computer has changed the screen meanwhile.
// Data-store errors reach the caller. Worker side.
DataStore::Batch::Value<QString> QueueDeleteRead(DataStore::Batch& batch, const QString& account, int n);
bool QueueDeleteWrites(DataStore::Batch& batch, const QString& ids, const QString& account, int n, int i,
                       const QString& expectedId);
// The whole delete in a transaction of its own: three round trips.
bool RecordDelete(DataStore& store, const QString& account, int n, int i, const QString& expectedId = {});
// The toast of a delete the store failed.
QString DeleteFailureText(const DataStoreError& e);

} // namespace vela
