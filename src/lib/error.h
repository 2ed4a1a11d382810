// The one error type of every command and every database service, and the
// result type that carries it. Errors are values: nothing below the
// dispatcher throws across a command boundary.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

enum class ErrorKind { Validation, Conflict, NotFound, Internal };

struct AppError {
    ErrorKind kind;
    std::string message;  // owned: an error may outlive the text it was built from

    bool operator==(AppError const&) const = default;
};

inline AppError validation(std::string_view message) { return {ErrorKind::Validation, std::string(message)}; }
inline AppError conflict(std::string_view message) { return {ErrorKind::Conflict, std::string(message)}; }
inline AppError not_found(std::string_view message) { return {ErrorKind::NotFound, std::string(message)}; }
inline AppError internal(std::string_view message) { return {ErrorKind::Internal, std::string(message)}; }

template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(AppError error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool is_error() const { return m_state.index() == 1; }
    T const& value() const { return std::get<0>(m_state); }
    T& value() { return std::get<0>(m_state); }
    AppError const& error() const { return std::get<1>(m_state); }
    T release_value() { return std::move(std::get<0>(m_state)); }
    AppError release_error() { return std::move(std::get<1>(m_state)); }

private:
    std::variant<T, AppError> m_state;
};

template<>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(AppError error) : m_error(std::move(error)) {}

    bool is_error() const { return m_error.has_value(); }
    AppError const& error() const { return *m_error; }
    AppError release_error() { return std::move(*m_error); }
    void release_value() {}

private:
    std::optional<AppError> m_error;
};

// Returns the error from the enclosing function, else yields the value.
// A GNU statement expression: g++ and clang accept it.
#define TRY(expression)                         \
    ({                                          \
        auto try_result_ = (expression);        \
        if (try_result_.is_error())             \
            return try_result_.release_error(); \
        try_result_.release_value();            \
    })
