#pragma once

#include <string>
#include <utility>

// The one error raised by the database layer; thrown by value, handled by
// HandleDaoException (CMDaoErrors.h) or by handlers that show a text of their own.
class CMDaoException {
public:
    explicit CMDaoException(std::string strMessage) : m_strMessage(std::move(strMessage)) {}

    std::string m_strMessage;
};
