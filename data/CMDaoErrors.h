#pragma once

#include <initializer_list>
#include <optional>

#include "CMDaoDatabase.h"

class CMDaoException;
class UserInteraction;

// The one handling of a database error: rolls back the innermost open transaction of pDatabase (when
// given and one is open), then shows the error text with the exclamation icon.
void HandleDaoException(const CMDaoException& e, UserInteraction& ui, CMDaoDatabase* pDatabase = nullptr);

// Begins a read snapshot of the open databases given into snapshot; false after the database
// error was shown as HandleDaoException shows it.
bool BeginReadSnapshot(std::optional<ReadSnapshot>& snapshot, std::initializer_list<CMDaoDatabase*> databases,
                       UserInteraction& ui);
