#pragma once

#include <QString>

#include <exception>

// A request that cannot be answered with data. Thrown by handlers and the
// parameter readers; the dispatcher turns it into a failure reply carrying
// `code` and the human-readable `message`.
class RequestError : public std::exception
{
public:
    RequestError(QString code, QString message)
        : m_code(std::move(code)), m_message(std::move(message)) {}

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return "request error"; }

    static RequestError missing(const QString &name)
    { return {QStringLiteral("missing_param"), QStringLiteral("Missing parameter: %1").arg(name)}; }
    static RequestError invalid(const QString &message)
    { return {QStringLiteral("invalid_param"), message}; }
    static RequestError notFound(const QString &message)
    { return {QStringLiteral("not_found"), message}; }
    static RequestError io(const QString &message)
    { return {QStringLiteral("io_error"), message}; }

private:
    QString m_code;
    QString m_message;
};
