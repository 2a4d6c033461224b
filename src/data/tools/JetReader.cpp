// Reads a Jet database with libmdb and writes its user tables to stdout (data/JetStream.h).
//
//   folivo_jet_reader <file.mdb> [memory limit in bytes]
//
// Runs as a process of its own because libmdb can loop without end or run past its buffers on a
// damaged file; the import kills it then and the program that asked stays intact. Every table is
// checked whole (rows read against rows declared, every memo and OLE value against its stored
// length): a difference ends the run with an error message instead of a silently shorter copy.
#include "data/JetStream.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <mdbtools.h>
}

namespace js = data::jetstream;
using js::readLE;

namespace {

constexpr size_t kBindSize = 16384;
constexpr uint32_t kLongValueLength = 0x3fffffff; // the rest of the header word holds flags

// Jet error numbers (data/Database.h).
constexpr uint32_t kNotDatabase = 3343;
constexpr uint32_t kCorrupt = 3049;
constexpr uint32_t kUnknownType = 3354;

FILE* g_out = nullptr; // the stream to the import; libmdb prints its own notes to stdout

class Message {
public:
    explicit Message(js::Tag tag) { m_bytes.push_back(char(tag)), m_bytes.append(4, '\0'); }
    template <typename T> Message& num(T v) {
        m_bytes.append(reinterpret_cast<const char*>(&v), sizeof v); // the reader runs on little-endian
        return *this;
    }
    Message& bytes(const void* p, size_t n) {
        num(uint32_t(n));
        m_bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    Message& text(const std::string& s) { return bytes(s.data(), s.size()); }
    void send() {
        const uint32_t len = uint32_t(m_bytes.size() - 5);
        std::memcpy(m_bytes.data() + 1, &len, 4);
        if (std::fwrite(m_bytes.data(), 1, m_bytes.size(), g_out) != m_bytes.size())
            std::_Exit(1); // the import is gone
    }

private:
    std::string m_bytes;
};

// The import words the message; where names the table (for an unknown type "table.column") and
// finding says what was found.
[[noreturn]] void fail(uint32_t number, const std::string& where = {}, const std::string& finding = {}) {
    Message(js::Error).num(number).text(where).text(finding).send();
    std::fflush(g_out);
    std::_Exit(js::kExitReported);
}

[[noreturn]] void damagedTable(const std::string& table, const std::string& finding) {
    fail(kCorrupt, table, finding);
}

bool knownType(int jetType) {
    switch (jetType) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
    case MDB_DATETIME:
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_REPID:
    case MDB_OLE:
    case MDB_BINARY:
        return true;
    default:
        return false;
    }
}

// The whole bytes of a memo or OLE value, or false when the file holds fewer than its header says.
bool readLongValue(MdbHandle* mdb, MdbColumn* col, const MdbField& field, std::vector<char>* out) {
    if (field.siz < MDB_MEMO_OVERHEAD)
        return false;
    const unsigned char* header = mdb->pg_buf + field.start;
    const size_t declared = readLE<uint32_t>(header) & kLongValueLength;
    // libmdb reads the header from the bound buffer and copies each page's part through it.
    std::vector<char> chunk(size_t(mdb->fmt->pg_size) + MDB_MEMO_OVERHEAD);
    std::memcpy(chunk.data(), header, MDB_MEMO_OVERHEAD);
    col->bind_ptr = chunk.data();
    size_t size = 0;
    void* blob = mdb_ole_read_full(mdb, col, &size);
    col->bind_ptr = nullptr;
    const bool whole = blob && size == declared;
    if (whole)
        out->assign(static_cast<char*>(blob), static_cast<char*>(blob) + size);
    std::free(blob);
    return whole;
}

struct TableDefCloser {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

void sendTable(MdbHandle* mdb, MdbTableDef* def, const std::string& name) {
    std::vector<MdbColumn*> cols;
    Message head(js::Table);
    head.text(name).num(uint32_t(def->num_cols));
    for (unsigned c = 0; c < def->num_cols; ++c) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, c));
        cols.push_back(col);
        head.text(col->name).num(uint8_t(col->col_type));
    }
    head.num(uint64_t(def->num_rows)).send();

    std::vector<MdbField> fields(MDB_MAX_COLS);
    std::vector<char> longValue;
    uint64_t sent = 0;
    mdb_rewind_table(def);
    while (mdb_fetch_row(def)) {
        int start = 0;
        size_t len = 0;
        if (mdb_find_row(mdb, int(def->cur_row) - 1, &start, &len) != 0)
            damagedTable(name, "eine Zeile ist nicht lesbar.");
        const int n = mdb_crack_row(def, start & 0x1fff, len, fields.data());
        if (n != int(cols.size()))
            damagedTable(name, "eine Zeile ist nicht lesbar.");
        // Values in column order, whatever order the row keeps them in.
        std::vector<const MdbField*> byColumn(cols.size(), nullptr);
        for (int f = 0; f < n; ++f) {
            const int c = fields[size_t(f)].colnum;
            if (c < 0 || size_t(c) >= cols.size() || byColumn[size_t(c)])
                damagedTable(name, "eine Zeile ist nicht lesbar.");
            byColumn[size_t(c)] = &fields[size_t(f)];
        }
        Message row(js::Row);
        for (size_t c = 0; c < cols.size(); ++c) {
            const MdbField& field = *byColumn[c];
            MdbColumn* col = cols[c];
            if (col->col_type == MDB_BOOL) { // the flag lives in the null mask
                row.num(uint8_t(js::Integer)).num(int64_t(field.is_null ? 0 : 1));
                continue;
            }
            if (field.is_null) {
                row.num(uint8_t(js::Null));
                continue;
            }
            const unsigned char* raw = mdb->pg_buf + field.start;
            const auto fixed = [&](size_t size) {
                if (size_t(field.siz) < size || field.start + size > size_t(mdb->fmt->pg_size))
                    damagedTable(name, "ein Wert ist nicht lesbar.");
            };
            switch (col->col_type) {
            case MDB_BYTE:
                fixed(1);
                row.num(uint8_t(js::Integer)).num(int64_t(raw[0]));
                break;
            case MDB_INT:
                fixed(2);
                row.num(uint8_t(js::Integer)).num(int64_t(readLE<int16_t>(raw)));
                break;
            case MDB_LONGINT:
                fixed(4);
                row.num(uint8_t(js::Integer)).num(int64_t(readLE<int32_t>(raw)));
                break;
            case MDB_MONEY:
                fixed(8);
                row.num(uint8_t(js::Real)).num(double(readLE<int64_t>(raw)) / 10000.0);
                break;
            case MDB_FLOAT:
                fixed(4);
                row.num(uint8_t(js::Real)).num(double(readLE<float>(raw)));
                break;
            case MDB_DOUBLE:
                fixed(8);
                row.num(uint8_t(js::Real)).num(readLE<double>(raw));
                break;
            case MDB_DATETIME:
                fixed(8);
                row.num(uint8_t(js::Date)).num(readLE<double>(raw));
                break;
            case MDB_NUMERIC:
                fixed(17);
                // (libmdb keeps the scale in col_prec and the precision in col_scale)
                row.num(uint8_t(js::Real)).num(js::numericValue(raw, col->col_prec));
                break;
            case MDB_REPID:
                fixed(16);
                row.num(uint8_t(js::Text)).text(js::guidText(raw));
                break;
            case MDB_BINARY:
                row.num(uint8_t(js::Blob)).bytes(raw, size_t(field.siz));
                break;
            case MDB_OLE:
                if (!readLongValue(mdb, col, field, &longValue))
                    damagedTable(name, "ein OLE-Wert in der Spalte '" + std::string(col->name) +
                                           "' ist unvollständig.");
                row.num(uint8_t(js::Blob)).bytes(longValue.data(), longValue.size());
                break;
            case MDB_MEMO: {
                if (!readLongValue(mdb, col, field, &longValue))
                    damagedTable(name, "ein Memo-Wert in der Spalte '" + std::string(col->name) +
                                           "' ist unvollständig.");
                std::vector<char> text(longValue.size() * 3 + 16, '\0');
                mdb_unicode2ascii(mdb, longValue.data(), longValue.size(), text.data(), text.size());
                row.num(uint8_t(js::Text)).text(std::string(text.data()));
                break;
            }
            default: { // text
                char* text = mdb_col_to_string(mdb, mdb->pg_buf, field.start, col->col_type, field.siz);
                row.num(uint8_t(js::Text)).text(text ? text : "");
                g_free(text);
                break;
            }
            }
        }
        row.send();
        if (++sent > def->num_rows)
            break; // more than the file declares: reported below, and a looping page chain ends here
    }
    if (sent != def->num_rows)
        damagedTable(name, "nur " + std::to_string(sent) + " von " + std::to_string(def->num_rows) +
                               " Datensätzen sind lesbar.");
    Message(js::End).num(sent).send();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.mdb> [memory limit in bytes]\n", argv[0]);
        return 2;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive the import
#if !defined(__SANITIZE_ADDRESS__)
    // (An address-sanitised build reserves far more address space; its parent watches the memory.)
    if (argc > 2) {
        const rlim_t limit = std::strtoull(argv[2], nullptr, 10);
        const rlimit r{limit, limit};
        if (limit > 0)
            setrlimit(RLIMIT_AS, &r);
    }
#endif
    g_out = fdopen(dup(STDOUT_FILENO), "wb");
    if (!g_out || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    const char* path = argv[1];

    MdbHandle* mdb = mdb_open(path, MDB_NOFLAGS);
    if (!mdb)
        fail(kNotDatabase);
    mdb_set_bind_size(mdb, kBindSize);
    if (!mdb_read_catalog(mdb, MDB_ANY))
        fail(kCorrupt);

    // Every object has a row in the system catalogue; a damaged catalogue page drops whole tables.
    uint64_t catalogRows = 0;
    bool catalogFound = false;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && std::strcmp(entry->object_name, "MSysObjects") == 0) {
            std::unique_ptr<MdbTableDef, TableDefCloser> def(mdb_read_table(entry));
            catalogFound = def != nullptr;
            catalogRows = def ? def->num_rows : 0;
        }
    }
    if (!catalogFound || catalogRows != mdb->num_catalog)
        fail(kCorrupt, {}, "Das Verzeichnis ihrer Tabellen ist unvollständig.");

    // Tables and their columns first, so a type we cannot map stops us before anything is sent.
    std::vector<std::pair<std::unique_ptr<MdbTableDef, TableDefCloser>, std::string>> tables;
    uint64_t totalRows = 0;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        std::unique_ptr<MdbTableDef, TableDefCloser> def(mdb_read_table(entry));
        if (!def || !mdb_read_columns(def.get()) || def->num_cols == 0 || def->num_cols > MDB_MAX_COLS)
            damagedTable(entry->object_name, "ihre Beschreibung ist nicht lesbar.");
        for (unsigned c = 0; c < def->num_cols; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, c));
            if (!knownType(col->col_type))
                fail(kUnknownType, std::string(entry->object_name) + '.' + col->name,
                     std::to_string(col->col_type));
        }
        totalRows += def->num_rows;
        tables.emplace_back(std::move(def), entry->object_name);
    }
    Message(js::Begin).num(totalRows).num(uint32_t(tables.size())).send();
    for (auto& [def, name] : tables)
        sendTable(mdb, def.get(), name);
    Message(js::Done).send();
    std::fflush(g_out);
    tables.clear();
    mdb_close(mdb);
    return 0;
}
