#pragma once

#include "models/explanation_map.h"
#include "models/flat_node_list.h"
#include "utils/failure_text.h"
#include "utils/json_text.h"
#include "utils/sparse_optional.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The records of one regulation as the service delivers it ("data" of GET /regulations/<id>) and
// as the local store keeps it. Records are plain values: built once by fromJson and never changed
// afterwards, cheap to copy (Qt's implicitly shared texts and lists) and safe to read from several
// threads at once. Fields marked "decoded" went through HtmlHelper::decode while parsing.

// A value of the wrong JSON kind in a regulation: a number where a text is expected, an object
// where a list is expected, a list element that is not an object, an "order" that is not an
// integer, ... what() names the place, e.g.
// "Invalid regulation data at nodes_tree[2].children[0].order: expected an integer, found a
// decimal number". Law::fromJsonText also throws it for text that is not a JSON object.
class LawFormatError : public UserFailure {
public:
    explicit LawFormatError(const std::string& what)
        : UserFailure(what, failure_text::invalidRegulation()) {}
};

// A link from a node to a node of an amending regulation (an amendment badge).
struct LinkedAmendment {
    QString targetRegulationId;                    // "target_regulation_id"
    QString targetNodeId;                          // "target_node_id"
    QString symbol = QStringLiteral("*)");         // "symbol", default "*)"
    QString placement = QStringLiteral("content"); // "placement": "number", "title" or "content"

    static LinkedAmendment fromJson(const boost::json::object& json);
    static LinkedAmendment fromJson(const boost::json::value& json); // must be an object
    // "target_regulation_id", "target_node_id", "symbol", "placement".
    boost::json::object toJson() const;

    bool operator==(const LinkedAmendment&) const = default;
};

// One node of the article tree: a container ("BUKU", "BAB", "BAGIAN", "PARAGRAF"), an article
// ("PASAL"), a paragraph ("AYAT") or an item ("SUB").
//
// Trees of any depth are safe: copying shares the children list, and destruction, fromJson,
// toJson (and the destruction and json_text::serialize of its result), operator== and the tree
// builders walk the tree without recursion.
//
// A library holds hundreds of thousands of nodes (the flat list reads most of them from the
// tree, FlatNodeList): the two large texts are kept compact (UTF-8, read with toString()) and the
// fields that few nodes have out of line.
struct LawNode {
    QString id;                                   // "id"
    std::optional<QString> parentId;              // "parent_id", null when absent or null
    QString type;                                 // "type"
    QString number;                               // "number", the printed label
    QString title;                                // "title", decoded
    CompactText content;                          // "content" (HTML), decoded
    CompactText explanation;                      // "explanation" (HTML), decoded
    qint64 order = 0;                             // "order", a JSON integer
    SparseList<LinkedAmendment> linkedAmendments; // "linked_amendments"
    QList<LawNode> children;                      // "children"
    SparseOptional<QString> continuationContent;  // "continuation_content", decoded when present
    // "continuation_amendments": null when absent or null; an empty array gives an empty list.
    SparseOptional<QList<LinkedAmendment>> continuationAmendments;

    LawNode() = default;
    // From its twelve fields, in the order above.
    LawNode(QString id, std::optional<QString> parentId, QString type, QString number,
            QString title, QString content, QString explanation, qint64 order,
            QList<LinkedAmendment> linkedAmendments, QList<LawNode> children,
            std::optional<QString> continuationContent,
            std::optional<QList<LinkedAmendment>> continuationAmendments);
    LawNode(const LawNode&) = default;
    LawNode(LawNode&&) noexcept = default;
    LawNode& operator=(const LawNode&) = default;
    LawNode& operator=(LawNode&&) noexcept = default;
    ~LawNode();

    // Throws LawFormatError. Children are parsed too, without recursion.
    static LawNode fromJson(const boost::json::object& json);
    static LawNode fromJson(const boost::json::value& json); // must be an object
    // Keys "id", "parent_id", "type", "number", "title", "content", "explanation", "order",
    // "linked_amendments", "children", "continuation_content", "continuation_amendments". The
    // subtree is written and, with the result, destroyed without recursion.
    json_text::DeepObject toJson() const;

    // All fields equal, children compared as whole trees.
    bool operator==(const LawNode& other) const;
    // All fields but the children equal.
    bool sameFields(const LawNode& other) const;
};

// Whether a node of that type is a container: a heading that groups what follows it ("BUKU",
// "BAB", "BAGIAN", "PARAGRAF"). Articles ("PASAL"), paragraphs and items are none.
bool isContainer(QStringView nodeType);

// One item of the "Menimbang" or "Mengingat" list.
struct PreambleItem {
    QString type;    // "type"
    QString prefix;  // "prefix", the item's marker
    QString content; // "content" (HTML)

    static PreambleItem fromJson(const boost::json::object& json);
    static PreambleItem fromJson(const boost::json::value& json); // must be an object
    // "type", "prefix", "content".
    boost::json::object toJson() const;

    bool operator==(const PreambleItem&) const = default;
};

// An extra signatory: the element of "penandatangan_tambahan" exactly as received (normally an
// object with "jabatan" and "nama"). Elements that are not objects are kept too; readers skip
// them (isObject()).
class AdditionalSignatory {
public:
    AdditionalSignatory() = default;
    explicit AdditionalSignatory(boost::json::value json);

    const boost::json::value& json() const { return json_; }
    bool isObject() const { return json_.is_object(); }
    // "jabatan" (office) and "nama" (name) as texts; absent, null or not a text reads as the
    // empty text, as does every key of an element that is not an object.
    QString jabatan() const;
    QString nama() const;

    bool operator==(const AdditionalSignatory& other) const { return json_ == other.json_; }

private:
    QString textOf(std::string_view key) const;
    boost::json::value json_;
};

// One regulation.
struct Law {
    QString id;         // "id", else "_id", else empty
    QString title;      // decoded
    QString shortTitle; // "short_title", decoded
    QString status;
    QString createdBy;               // "created_by"
    std::optional<QString> folderId; // "folder_id"
    QString description;             // decoded
    std::optional<QString> summary;  // decoded when present
    QString anotasi;                 // decoded
    QString jenisPeraturan;          // "jenis_peraturan"
    bool isKonstitusi = false;       // "is_konstitusi"
    QString tahun;
    QString nomor;
    QString ditetapkanDi;      // "ditetapkan_di"
    QString tanggalDitetapkan; // "tanggal_ditetapkan", "YYYY-MM-DD" as sent
    QString jabatan1;          // "jabatan_1"
    QString nama1;             // "nama_1"
    QString diundangkanDi;     // "diundangkan_di"
    QString tanggalBerlaku;    // "tanggal_berlaku"
    QString jabatan2;          // "jabatan_2"
    QString nama2;             // "nama_2"
    QString pengumuman;
    QString nomorPengumuman;                              // "nomor_pengumuman"
    QString tahunPengumuman;                              // "tahun_pengumuman"
    QString jenisTambahanPengumuman;                      // "jenis_tambahan_pengumuman"
    QString nomorTambahanPengumuman;                      // "nomor_tambahan_pengumuman"
    QString statusRegulation = QStringLiteral("berlaku"); // "status_regulation"
    boost::json::array targetRegulationId;                // "target_regulation_id", any JSON values
    boost::json::array integrasiKeywords;                 // "integrasi_keywords", any JSON values
    boost::json::array keywords;                          // any JSON values
    QString judul;                                        // decoded
    QString fdrt;
    QString jppp;
    QString subTitle;                                 // "sub_title", decoded
    QList<AdditionalSignatory> penandatanganTambahan; // "penandatangan_tambahan"
    QString penutup1;
    QList<PreambleItem> menimbang;
    QList<PreambleItem> mengingat;
    QString referenceSource;          // "reference_source"
    QString memutuskan;               // decoded
    QString menetapkan;               // decoded
    QString penjelasanUmum;           // "penjelasan_umum" (HTML), decoded
    ExplanationMap penjelasanPasal;   // computed: article label -> explanation HTML
    FlatNodeList nodesFlat;           // "nodes_flat", most nodes read from the tree
    QList<LawNode> nodesTree;         // "nodes_tree", or built from "nodes_flat"
    std::optional<QString> updatedAt; // "updated_at"

    // Reads the service's regulation object: decodes the display texts, builds the tree from
    // the flat list when "nodes_tree" is empty, nests lettered items and computes the explanation
    // map. Throws LawFormatError on a value of the wrong JSON kind; missing keys never fail.
    // Several threads may parse at once.
    static Law fromJson(const boost::json::object& json);
    static Law fromJson(const boost::json::value& json); // must be an object
    // Parses UTF-8 JSON text (json_text::parse: nesting limited to json_text::maxDepth) and reads
    // it. Text that is not JSON (the message says where), or not an object, throws
    // LawFormatError too.
    static Law fromJsonText(std::string_view utf8);
    // The same, the parsed document made first in scratch (scratchSize bytes; a reader of many
    // files reuses it instead of asking the system for fresh memory for each).
    static Law fromJsonText(std::string_view utf8, void* scratch, std::size_t scratchSize);

    // The regulation's keys in the service's order, values as held (decoded texts stay decoded);
    // "penjelasan_pasal" is the computed map. Trees of any depth: see LawNode::toJson. Nothing in
    // the system stores a regulation with it.
    json_text::DeepObject toJson() const;
};

// Lets go of a list of regulations. When it held the last reference, the regulations are
// destroyed on the worker pool: freeing a library of hundreds of regulations takes longer than a
// frame, and a holder that replaces its list runs on the UI thread.
void releaseLaws(QList<Law>&& laws);
