/*
 * Builds the fixed legal articles as a JSON array of objects with title, slug and content. The
 * content is HTML made from literal markup plus the build's operator name and contact emails,
 * which are HTML-escaped before being inserted. articles() rebuilds the array on every call,
 * always in the same order: terms, privacy, local storage, about.
 */
#include "screens/legal_screen/builtin_legal_articles.h"

#include "utils/build_config.h"

namespace builtin_legal_articles {

namespace {

// The operator and its contact addresses (settings of the build), as markup text.
std::string markupText(const QString& text) {
    // Build settings are escaped so that a name or address containing < or & cannot break the
    // surrounding markup; the result is UTF-8 for boost::json.
    return text.toHtmlEscaped().toStdString();
}
std::string operatorName() {
    return markupText(build_config::operatorName());
}

// Title and slug are stored as given, so a title is plain text, with a raw & where it has one,
// while only content is markup. Each call returns a fresh object.
boost::json::object article(const char* title, const char* slug, std::string content) {
    boost::json::object a;
    a["title"] = title;
    a["slug"] = slug;
    a["content"] = content;
    return a;
}

// A three-item list of operator, contact email and support email. It closes three of the four
// articles; only the local-storage article omits it.
std::string contacts() {
    return "<ul><li><b>Pengelola:</b> " + operatorName() + "</li><li><b>Email:</b> <code>" +
           markupText(build_config::contactEmail()) + "</code></li><li><b>Dukungan:</b> <code>" +
           markupText(build_config::supportEmail()) + "</code></li></ul>";
}

} // namespace

// The array is built anew on every call and holds exactly four articles.
boost::json::array articles() {
    boost::json::array out;
    // Terms of use: the operator name is inserted twice and the contacts close the text. Every
    // literal & inside the markup is written as &amp;.
    out.push_back(article(
        "Syarat dan Ketentuan Penggunaan Layanan", "syarat-ketentuan",
        std::string("<h3>1. Ketentuan Umum &amp; Penerimaan Syarat</h3>"
                    "<p><b>KAVOrind</b> adalah platform pembaca peraturan perundang-undangan "
                    "Indonesia yang dapat dibaca secara offline, dikembangkan dan dikelola oleh ") +
            operatorName() +
            ". Dengan mengunduh, memasang, atau menggunakan aplikasi ini, Anda dianggap telah "
            "membaca, memahami, dan menyetujui seluruh syarat dan ketentuan ini.</p>"
            "<h3>2. Hak Kekayaan Intelektual</h3>"
            "<p>Teks peraturan perundang-undangan merupakan <i>domain publik</i> dan tidak "
            "dilindungi hak cipta sebagaimana diatur dalam Pasal 42 Undang-Undang Nomor 28 Tahun "
            "2014 tentang Hak Cipta.</p>"
            "<ul><li><b>Milik pengelola:</b> antarmuka, perangkat lunak, struktur data, fitur "
            "pencarian, kompilasi basis data, logo, dan kode sumber aplikasi adalah milik " +
            operatorName() +
            ".</li><li><b>Larangan:</b> menyalin, mendistribusikan ulang, atau merekayasa balik "
            "bagian aplikasi tersebut tanpa izin tertulis.</li></ul>"
            "<h3>3. Periklanan &amp; Layanan Pihak Ketiga</h3>"
            "<p>Aplikasi dapat menampilkan iklan dari mitra periklanan. Konten iklan menjadi "
            "tanggung jawab mitra periklanan yang bersangkutan.</p>"
            "<h3>4. Batasan Tanggung Jawab &amp; Penafian Jaminan (Disclaimer)</h3>"
            "<ul><li><b>Sebagaimana adanya:</b> layanan disediakan apa adanya tanpa jaminan "
            "apa pun.</li><li><b>Informatif:</b> seluruh konten bersifat informatif dan "
            "<b>bukan nasihat hukum</b>; rujuklah naskah resmi untuk keperluan hukum.</li></ul>"
            "<h3>5. Kontak Pengelola</h3>"
            "<p>Pertanyaan mengenai syarat dan ketentuan ini dapat disampaikan kepada "
            "pengelola:</p>" +
            contacts()));
    // Privacy: fixed markup followed by the contacts.
    out.push_back(article(
        "Kebijakan Privasi (Privacy Policy)", "kebijakan-privasi",
        std::string("<h3>1. Pendahuluan &amp; Komitmen Privasi</h3>"
                    "<p>Kami menghormati privasi Anda. Kebijakan ini menjelaskan data apa yang "
                    "kami kumpulkan saat Anda menggunakan <b>KAVOrind</b> dan bagaimana data "
                    "tersebut digunakan.</p>"
                    "<h3>2. Data yang Kami Kumpulkan</h3>"
                    "<ul><li><b>Data akun:</b> nama pengguna, nama lengkap, dan alamat email; "
                    "kata sandi hanya disimpan sebagai <i>hash</i> <code>bcrypt</code>.</li>"
                    "<li><b>Data penggunaan teknis:</b> jenis perangkat, versi sistem, dan log "
                    "aktivitas untuk menjaga keamanan akun.</li>"
                    "<li><b>Data preferensi lokal:</b> tema, jenis dan ukuran font, serta "
                    "penanda yang disimpan di perangkat Anda.</li></ul>"
                    "<h3>3. Prinsip Offline-First</h3>"
                    "<p>Peraturan yang telah diunduh dibaca sepenuhnya di perangkat Anda. Kami "
                    "<b>tidak</b> mengirimkan aktivitas membaca Anda pasal demi pasal ke "
                    "server.</p>"
                    "<h3>4. Hak Pengguna &amp; Kontak</h3>"
                    "<p>Anda dapat meminta perbaikan atau penghapusan data akun Anda dengan "
                    "menghubungi pengelola:</p>") +
            contacts()));
    // Local storage: a single literal with no build settings and no contacts, so it needs no
    // joining.
    out.push_back(article(
        "Kebijakan Cookie & Penyimpanan Lokal", "kebijakan-cookies",
        "<h3>1. Penyimpanan Lokal &amp; Sesi</h3>"
        "<p>Aplikasi tidak memakai cookie pelacak. Penyimpanan lokal yang aman di perangkat Anda "
        "dipakai untuk:</p>"
        "<ul><li><b>Token sesi:</b> agar Anda tetap masuk ke akun Anda.</li>"
        "<li><b>Preferensi tema:</b> tampilan terang, gelap, atau mengikuti sistem.</li>"
        "<li><b>Penanda:</b> bookmark pasal yang Anda simpan.</li></ul>"
        "<h3>2. Pengelolaan Data</h3>"
        "<p>Anda dapat menghapus data sesi dengan keluar dari akun, dan mengelola folder serta "
        "cache lokal peraturan melalui menu <b>Pengaturan</b>.</p>"));
    // About: ends with the operator name inside a sentence, followed by the contacts.
    out.push_back(article(
        "Tentang Orvellanda & KAVOrind", "tentang-kami",
        std::string("<h3>Mengenal Orvellanda &amp; Inisiatif KAVOrind</h3>"
                    "<p><b>KAVOrind</b> (Koleksi Peraturan Indonesia) adalah inisiatif untuk "
                    "memudahkan masyarakat, praktisi, akademisi, dan mahasiswa membaca peraturan "
                    "perundang-undangan Indonesia secara terstruktur, kapan saja, bahkan tanpa "
                    "koneksi internet.</p>"
                    "<h3>Visi &amp; Misi</h3>"
                    "<ul><li><b>Akses terbuka:</b> membuka akses informasi peraturan bagi "
                    "semua.</li><li><b>Offline-first:</b> membaca tanpa bergantung pada koneksi "
                    "internet.</li><li><b>Terstruktur:</b> peraturan tersusun per bab, pasal, "
                    "dan ayat serta terindeks untuk pencarian.</li></ul>"
                    "<h3>Pengembang &amp; Pengelola</h3>"
                    "<p>KAVOrind dikembangkan dan dikelola oleh ") +
            operatorName() + ".</p>" + contacts()));
    return out;
}

} // namespace builtin_legal_articles
