#pragma once

class CMDaoDatabase;
class CMDaoException;
class UserInteraction;

// The one handling of a database error: rolls back the innermost open transaction of pDatabase (when
// given and one is open), then shows the error text with the exclamation icon.
void HandleDaoException(const CMDaoException& e, UserInteraction& ui, CMDaoDatabase* pDatabase = nullptr);
