#include "runtime/xml/grammar.h"

#include "runtime/xml/tokenizer.h"

VORN_SILENT_SOURCE(xml);

namespace vorn::xml {
namespace {

// End tags are matched by this alone, so no name has to outlive its tag.
uint32_t hash_of(std::string_view name) {
    constexpr uint32_t multiplier = 0x1003F;
    uint32_t hash = 0;
    for (const char c : name) hash = hash * multiplier + static_cast<uint8_t>(c);
    return hash;
}

bool is_filled(const Token& token) { return token.kind == Token::value && token.length != 0; }

// Names are runs of name characters. A quoted text in a name's place is refused like any byte that cannot begin a
// name: the writers put names down bare, so such a name could not be read back, and its bytes would become markup.
bool is_name(const Token& token) { return is_filled(token) && !token.quoted; }

class Grammar {
public:
    Grammar(Input& input, vorn_xml_event callback, void* context)
        : tokens_(input), callback_(callback), context_(context) {}

    vorn_result document() {
        if (!tokens_.skip_declaration()) return tokens_.refusal();
        Token token = tokens_.next();
        if (token.kind != Token::open) return tokens_.refusal();

        for (;;) {
            switch (token.kind) {
                case Token::open: VORN_TRY(start_tag(token)); break;
                case Token::open_end: VORN_TRY(end_tag()); break;
                default: VORN_TRY(text(token));
            }
            if (depth_ == 0) return ok;
            tokens_.forget_tokens();
            token = std::exchange(text_may_follow_, false) ? tokens_.next_or_text() : tokens_.next();
        }
    }

private:
    vorn_result start_tag(const Token& open) {
        if (depth_ == max_depth) return VORN_FAIL(syntax_error);
        const Token name = tokens_.next();
        if (!is_name(name)) return refused_name(name);
        VORN_TRY(emit(Event::start, open, name));

        for (;;) {
            const Token token = tokens_.next();
            if (token.kind == Token::close_empty) return emit(Event::end, name, token);
            if (token.kind == Token::close) break;
            VORN_TRY(attribute(token));
        }
        open_elements_[depth_++] = hash_of(tokens_.text_of(name));
        text_may_follow_ = true;
        return ok;
    }

    vorn_result attribute(const Token& name) {
        if (!is_name(name)) return refused_name(name);
        if (tokens_.next().kind != Token::equals) return tokens_.refusal();
        const Token value = tokens_.next();
        return value.kind == Token::value ? emit(Event::attribute, name, value) : tokens_.refusal();
    }

    vorn_result text(const Token& token) {
        if (!is_filled(token)) return tokens_.refusal();
        return callback_(Event::text, context_, tokens_.text_of(token).data(), token.length, nullptr, 0);
    }

    vorn_result end_tag() {
        const Token name = tokens_.next();
        if (name.kind != Token::value || name.quoted) return refused_name(name);
        if (hash_of(tokens_.text_of(name)) != open_elements_[--depth_]) return VORN_FAIL(syntax_error);
        const Token close = tokens_.next();
        if (close.kind != Token::close) return tokens_.refusal();
        text_may_follow_ = true;
        return emit(Event::end, name, close);
    }

    vorn_result refused_name(const Token& token) const {
        return is_filled(token) && token.quoted ? VORN_FAIL(illegal_character) : tokens_.refusal();
    }

    vorn_result emit(Event event, const Token& first, const Token& second) {
        return callback_(event, context_, tokens_.text_of(first).data(), first.length, tokens_.text_of(second).data(),
                         second.length);
    }

    Tokenizer tokens_;
    vorn_xml_event callback_;
    void* context_;

    // Only right behind a ">". Behind "/>" or a comment, content is read as tokens, each of which is a text.
    bool text_may_follow_ = false;
    uint32_t depth_ = 0;
    uint32_t open_elements_[max_depth];
};

}  // namespace

vorn_result parse_document(Input& input, vorn_xml_event callback, void* context) {
    const vorn_result result = Grammar(input, callback, context).document();
    return vorn_end_of_data(result) ? ok : result;
}

}  // namespace vorn::xml
