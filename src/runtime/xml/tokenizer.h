// Cuts the parser's input into tokens. What runs for every token is inline; tokenizer.cpp has the rest.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/text/ascii.h"
#include "runtime/xml/input.h"

namespace vorn::xml {

struct Token {
    enum Kind {
        none,         // the input has ended, or is at fault
        open,         // <
        open_end,     // </
        close,        // >
        close_empty,  // />
        slash,        // / without a > behind it
        equals,       // =
        value,        // a name, what stands between quotes, or a text
    };

    Kind kind = none;
    bool quoted = false;  // a value that stood between quotes: never a name
    uint64_t offset = 0;
    uint64_t length = 0;
};

class Tokenizer {
public:
    explicit Tokenizer(Input& input) : input_(input) {}

    // Passes the blanks and the declaration that a document may begin with. False when it begins otherwise.
    bool skip_declaration();

    // Passes blanks and comments.
    [[gnu::always_inline]] Token next() {
        for (;;) {
            if (!skip_blanks()) return cut();
            const uint64_t start = input_.offset();
            if (is_name_character(input_.peek())) return skip_name() ? since(start, Token::value) : cut();

            switch (input_.take()) {
                case '>': return since(start, Token::close);
                case '=': return since(start, Token::equals);
                case '"': return quoted();
                case '/':
                    if (!input_.more()) return cut();
                    return since(start, input_.take_if('>') ? Token::close_empty : Token::slash);
                case '<':
                    if (!input_.more()) return cut();
                    if (!input_.take_if('!')) return since(start, input_.take_if('/') ? Token::open_end : Token::open);
                    if (!skip_comment()) return {};
                    break;
                default: return illegal_character();
            }
        }
    }

    // The same where a text may stand. A text runs from its first byte that is not blank up to the next "<".
    Token next_or_text() {
        if (!skip_blanks()) return cut();
        if (input_.peek() == '<') return next();
        const uint64_t start = input_.offset();
        return input_.skip_to('<') ? since(start, Token::value) : cut();
    }

    // Valid until the next token is taken. The token itself lasts until `forget_tokens`.
    std::string_view text_of(const Token& token) const { return {input_.at(token.offset), token.length}; }
    void forget_tokens() { input_.forget(); }

    // What to answer when the last token does not fit: why there was none, or else a syntax error.
    vorn_result refusal() const { return refusal_; }

private:
    static constexpr auto name_characters = [] {
        std::array<bool, 256> table{};
        for (uint8_t c = 0; c < 128; ++c) table[c] = vorn_string_is_alnum(c) || c == '_';
        return table;
    }();

    static bool is_name_character(char c) { return name_characters[static_cast<uint8_t>(c)]; }

    bool skip_blanks() {
        return input_.skip_while([](char c) { return vorn_string_is_space(c); });
    }

    bool skip_name() {
        return input_.skip_while([](char c) { return is_name_character(c); });
    }

    Token since(uint64_t start, Token::Kind kind) const {
        return {.kind = kind, .offset = start, .length = input_.offset() - start};
    }

    Token quoted() {
        const uint64_t start = input_.offset();
        if (!input_.skip_to('"')) return cut();
        Token token = since(start, Token::value);
        token.quoted = true;
        input_.take();
        return token;
    }

    Token cut() {
        was_cut();
        return {};
    }

    Token illegal_character() {
        input_.step_back();
        refusal_ = failure(Package::xml, Message::illegal_character);
        return {};
    }

    bool expect(std::string_view bytes);
    bool skip_comment();
    vorn_result read_comment();

    // Notes why the input has ended, and answers false.
    [[gnu::cold]] bool was_cut();

    Input& input_;
    vorn_result refusal_ = failure(Package::xml, Message::syntax_error);
};

}  // namespace vorn::xml
