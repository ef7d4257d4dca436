#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Runs a statement batch that carries secrets (passwords, their hashes). build
// gets the secrets as SQL literals, in order, and returns the batch. What a
// failure shows and logs is the batch built with masks in their place, and the
// database's message with the secrets masked. A check runs first in the
// batch's transaction, as DbExecuteChecked's does; false when it failed.
bool ExecuteHidingSecrets(const QStringList& secrets, const std::function<QString(const QStringList&)>& build,
                          const std::function<bool()>& check = {});
