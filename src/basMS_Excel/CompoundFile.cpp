/*
 * Reads and builds OLE compound files in memory with libgsf. readWorkbookStream returns the
 * top-level "Workbook" stream of a file. buildCompoundFile writes a new file holding the given
 * workbook stream, padded to 4096 bytes, under either the source's root class id or the default
 * one. It then copies every other entry of the optional source file, storages included,
 * recursively. GObjects are held in GPtr, which releases them with g_object_unref. Every failure
 * goes through fail, and every entry point calls initOnce before using gsf.
 */
#include "basMS_Excel/CompoundFile.h"

#include "basBase/Errors.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <memory>
#include <mutex>

namespace krv::xls::cfb {
namespace {
// Excel's workbook class id, given to the root storage of new files.
constexpr guint8 kWorkbookClassId[16] = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// A workbook stream shorter than this would go to the mini stream, which some readers of the
// format do not accept for the workbook; it is padded to this size.
constexpr qsizetype kMinWorkbookStream = 4096;

struct GObjectUnref {
    // Accepts null, so an empty GPtr can be reset or destroyed without a call into GObject.
    void operator()(gpointer object) const {
        if (object)
            g_object_unref(object);
    }
};
template <class T> using GPtr = std::unique_ptr<T, GObjectUnref>;

void initOnce() {
    static std::once_flag once;
    // std::call_once runs gsf_init a single time, even when several threads make the first call
    // together.
    std::call_once(once, [] { gsf_init(); });
}

// Takes ownership of error: its message is appended to the text and the GError is freed before
// raiseError, which does not return.
[[noreturn]] void fail(const QString &what, GError *error = nullptr) {
    QString text = what;
    if (error) {
        text += QStringLiteral(": ") + QString::fromUtf8(error->message);
        g_error_free(error);
    }
    raiseError(errnum::kGeneral, text);
}

QByteArray readAll(GsfInput *input) {
    const gsf_off_t size = gsf_input_size(input);
    // A negative size, or one above 2^31 bytes, is refused before any allocation.
    if (size < 0 || size > (gsf_off_t(1) << 31))
        fail(QStringLiteral("Stream too large"));
    QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        // Reads in chunks of 64 KiB: 150000 bytes are read as 65536, 65536 and 18928.
        const qsizetype chunk = std::min<qsizetype>(data.size() - done, 1 << 16);
        if (!gsf_input_read(input, static_cast<size_t>(chunk),
                            reinterpret_cast<guint8 *>(data.data() + done)))
            fail(QStringLiteral("Cannot read a stream of the compound file"));
        done += chunk;
    }
    return data;
}

GPtr<GsfInfile> openInfile(const QByteArray &file, GPtr<GsfInput> &keepInput) {
    initOnce();
    // FALSE tells gsf not to free the buffer, so file must stay alive while the input is used;
    // keepInput is declared before the infile in each caller, so the infile is released first.
    keepInput.reset(gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()),
                                         file.size(), FALSE));
    GError *error = nullptr;
    GPtr<GsfInfile> infile(gsf_infile_msole_new(keepInput.get(), &error));
    if (!infile)
        fail(QStringLiteral("Not a compound file"), error);
    return infile;
}

bool isWorkbookName(const char *name) {
    // The name is compared without regard to case, and a null name never matches.
    return name && QString::fromUtf8(name).compare(u"Workbook", Qt::CaseInsensitive) == 0;
}

void writeStream(GsfOutfile *parent, const char *name, const QByteArray &data) {
    // FALSE asks for a stream rather than a storage; the child is closed before its GPtr drops the
    // reference.
    GPtr<GsfOutput> child(gsf_outfile_new_child(parent, name, FALSE));
    if (!child)
        fail(QStringLiteral("Cannot add a stream to the compound file"));
    if (!gsf_output_write(child.get(), static_cast<size_t>(data.size()),
                          reinterpret_cast<const guint8 *>(data.constData())) ||
        !gsf_output_close(child.get()))
        fail(QStringLiteral("Cannot write a stream of the compound file"));
}

// Copies every child of `from` except the workbook stream at the top level.
void copyChildren(GsfInfile *from, GsfOutfile *to, bool topLevel) {
    const int count = gsf_infile_num_children(from);
    for (int i = 0; i < count; ++i) {
        const char *name = gsf_infile_name_by_index(from, i);
        if (!name || (topLevel && isWorkbookName(name)))
            continue;
        GPtr<GsfInput> child(gsf_infile_child_by_index(from, i));
        if (!child)
            fail(QStringLiteral("Cannot open an entry of the compound file"));
        // An entry counts as a storage when it is an infile reporting zero or more children;
        // anything else is copied as a stream.
        const bool storage =
            GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0;
        if (storage) {
            GPtr<GsfOutput> sub(gsf_outfile_new_child(to, name, TRUE));
            if (!sub)
                fail(QStringLiteral("Cannot add a storage to the compound file"));
            guint8 classId[16];
            // The class id is copied only when the source storage is an MSOLE one and can report
            // it.
            if (GSF_IS_INFILE_MSOLE(child.get()) &&
                gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.get()), classId))
                gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(sub.get()), classId);
            copyChildren(GSF_INFILE(child.get()), GSF_OUTFILE(sub.get()), false);
            // The storage is closed only after all of its children are written.
            if (!gsf_output_close(sub.get()))
                fail(QStringLiteral("Cannot write a storage of the compound file"));
        } else {
            writeStream(to, name, readAll(child.get()));
        }
    }
}
} // namespace

QByteArray readWorkbookStream(const QByteArray &file) {
    GPtr<GsfInput> input;
    GPtr<GsfInfile> infile = openInfile(file, input);
    const int count = gsf_infile_num_children(infile.get());
    for (int i = 0; i < count; ++i) {
        if (!isWorkbookName(gsf_infile_name_by_index(infile.get(), i)))
            continue;
        // The first top-level entry named Workbook is used; if it cannot be opened, the loop ends
        // in the same failure as a missing stream.
        GPtr<GsfInput> stream(gsf_infile_child_by_index(infile.get(), i));
        if (!stream)
            break;
        return readAll(stream.get());
    }
    fail(QStringLiteral("No BIFF8 workbook stream in the file"));
}

QByteArray buildCompoundFile(const QByteArray &workbookStream, const QByteArray *source) {
    initOnce();
    GPtr<GsfInput> sourceInput;
    GPtr<GsfInfile> sourceFile;
    if (source)
        sourceFile = openInfile(*source, sourceInput);

    GPtr<GsfOutput> sink(gsf_output_memory_new());
    GPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
    if (!ole)
        fail(QStringLiteral("Cannot create the compound file"));
    guint8 classId[16];
    // The source root's class id is kept when there is one; otherwise the default workbook id is
    // used.
    if (!(sourceFile && gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(sourceFile.get()), classId)))
        std::copy(std::begin(kWorkbookClassId), std::end(kWorkbookClassId), classId);
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole.get()), classId);

    QByteArray stream = workbookStream;
    // For example, a 1000-byte stream gets 3096 zero bytes appended.
    if (stream.size() < kMinWorkbookStream)
        stream.append(kMinWorkbookStream - stream.size(), '\0');
    // The new Workbook is written first; copyChildren skips the source's own top-level workbook,
    // so the file holds only one.
    writeStream(ole.get(), "Workbook", stream);
    if (sourceFile)
        copyChildren(sourceFile.get(), ole.get(), true);
    // The compound file must be closed before the sink's bytes are complete.
    if (!gsf_output_close(GSF_OUTPUT(ole.get())))
        fail(QStringLiteral("Cannot finish the compound file"));
    // closing the compound file closes its sink
    if (!gsf_output_is_closed(sink.get()) && !gsf_output_close(sink.get()))
        fail(QStringLiteral("Cannot finish the compound file"));
    // The bytes belong to the sink, and QByteArray copies them here, before the sink is released
    // on return.
    const guint8 *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    return QByteArray(reinterpret_cast<const char *>(bytes),
                      static_cast<qsizetype>(gsf_output_size(sink.get())));
}

} // namespace krv::xls::cfb
