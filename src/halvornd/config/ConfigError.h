#pragma once

#include <QString>

#include <exception>

// Why a configuration command or change could not be done: one of the
// protocol's error codes and a human text.
struct ConfigError : std::exception
{
    QString code;
    QString message;

    ConfigError(QString c, QString m) : code(std::move(c)), message(std::move(m)) {}
    const char *what() const noexcept override { return "config error"; }

    static ConfigError missing(const QString &name)
    { return {QStringLiteral("missing_param"), QStringLiteral("Missing parameter: %1").arg(name)}; }
    static ConfigError invalid(const QString &text) { return {QStringLiteral("invalid_param"), text}; }
    static ConfigError notFound(const QString &text) { return {QStringLiteral("not_found"), text}; }
    static ConfigError conflict(const QString &text) { return {QStringLiteral("conflict"), text}; }
    static ConfigError io(const QString &text) { return {QStringLiteral("io_error"), text}; }
};
