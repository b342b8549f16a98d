#pragma once

#include <QString>

#include <concepts>
#include <utility>

namespace node_fields {

// A node's text as a QString: a QString as it is, a text kept otherwise (CompactText) read out.
inline QString textOf(const QString& text) {
    return text;
}
template <typename Text>
requires requires(const Text& t) {
    { t.toString() } -> std::convertible_to<QString>;
}
QString textOf(const Text& text) {
    return text.toString();
}

} // namespace node_fields

// The fields of an article-tree node that a bookmark or a note copies: its id, type, number,
// title and content. Made from the regulation's node record (or anything with these five text
// members), so the stores take a node as it is.
struct NodeFields {
    QString id;
    QString type;
    QString number;
    QString title;
    QString content;

    NodeFields() = default;
    NodeFields(QString id, QString type, QString number, QString title, QString content)
        : id(std::move(id))
        , type(std::move(type))
        , number(std::move(number))
        , title(std::move(title))
        , content(std::move(content)) {}

    template <typename Node>
    requires(!std::same_as<Node, NodeFields>) && requires(const Node& n) {
        { n.id } -> std::convertible_to<QString>;
        { n.type } -> std::convertible_to<QString>;
        { n.number } -> std::convertible_to<QString>;
        { n.title } -> std::convertible_to<QString>;
        { node_fields::textOf(n.content) } -> std::convertible_to<QString>;
    }
    NodeFields(const Node& node) // NOLINT(google-explicit-constructor): a node converts as it is
        : id(node.id)
        , type(node.type)
        , number(node.number)
        , title(node.title)
        , content(node_fields::textOf(node.content)) {}

    bool operator==(const NodeFields&) const = default;
};
