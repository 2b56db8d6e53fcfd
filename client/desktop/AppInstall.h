#pragma once

#include "datastore/DataStoreError.h"

#include <QString>

namespace vela {

class Client;
class DataStore;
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
    QString appid;
    QString logo; // the logo's address in the catalogue
};

// The store's part of adding the app called name (as the store page gave it) to screen n of
// account, in one transaction: the app is looked up in the catalogue; an app the screen has
// already, and a screen whose shownCount icons reach maxIndex, are refused before anything is
// written; otherwise the app's id is appended to the screen's ids and the screen's count and the
// install counter rise. The account's row is held for the transaction, so another computer's
// install or delete of the same account waits and none is lost or doubled. Data-store errors (an
// unknown name among them) reach the caller and leave the store as it was. Runs on the worker.
InstallStep RecordInstall(DataStore& store, const QString& account, int n, const QString& name,
                          int shownCount, int maxIndex);

// What the user sees of an install the store has answered: the refusal's toast, or the app's icon
// going up as the next icon (the screen's count rises) and the toast that it was added. True when
// the icon goes up.
bool ShowInstall(Client& client, ScreenWindow& screen, const QString& name, const InstallStep& step);
// The toast of an install the store failed.
QString InstallFailureText(const DataStoreError& e);

// The store's part of deleting icon i (1 … count) of screen n, in one transaction: the id in that
// slot of the screen's id text, and only that one (a twin elsewhere keeps its icon), is taken out,
// the screen's count goes down and the delete counter up. With expectedId given, the slot must
// still hold that app: false, and nothing changed, when another computer has changed the screen
// meanwhile. Data-store errors reach the caller and leave the store as it was. Runs on the worker.
bool RecordDelete(DataStore& store, const QString& account, int n, int i, const QString& expectedId = {});
// The toast of a delete the store failed.
QString DeleteFailureText(const DataStoreError& e);

} // namespace vela
