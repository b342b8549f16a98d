# Settings of the build, compiled into one generated header (app/utils/build_settings.h.in).
set(KAVORIND_API_BASE_URL "https://api.kavorind.id/api" CACHE STRING "The service's API root")
set(KAVORIND_WEB_PREVIEW_BASE_URL "https://kavorind.id" CACHE STRING "Public web address used in shared links")
set(KAVORIND_STORE_PAGE_URL "https://play.google.com/store/apps/details?id=id.kavorind.app" CACHE STRING "Store page on the web")
set(KAVORIND_STORE_APP_URL "market://details?id=id.kavorind.app" CACHE STRING "The app store's own link to the store page")
set(KAVORIND_OFFICIAL_PORTAL_URL "https://jdihn.go.id" CACHE STRING "National legal-documentation portal")
set(KAVORIND_SETNEG_PORTAL_URL "https://jdih.setneg.go.id" CACHE STRING "State Secretariat's legal documentation portal")
set(KAVORIND_BPK_PORTAL_URL "https://peraturan.bpk.go.id" CACHE STRING "Audit Board's regulation portal")
set(KAVORIND_WHATSAPP_SEND_URL "https://api.whatsapp.com/send" CACHE STRING "Public send link (takes ?text=)")
set(KAVORIND_TWEET_INTENT_URL "https://twitter.com/intent/tweet" CACHE STRING "Public post-intent link (takes ?text= and &url=)")
set(KAVORIND_AVATAR_GENERATOR_DOMAIN "ui-avatars.com" CACHE STRING "Photo addresses containing this domain are not loaded")
set(KAVORIND_OPERATOR_NAME "Orvellanda" CACHE STRING "The operator named in the built-in legal texts")
set(KAVORIND_CONTACT_EMAIL "kontak@kavorind.id" CACHE STRING "The operator's contact address in the built-in legal texts")
set(KAVORIND_SUPPORT_EMAIL "dukungan@kavorind.id" CACHE STRING "The support address in the built-in legal texts")
set(KAVORIND_DISPOSABLE_EMAIL_DOMAINS
    "mailinator.com;guerrillamail.com;10minutemail.com;tempmail.com;temp-mail.org;yopmail.com;throwawaymail.com;getnada.com;trashmail.com;sharklasers.com;maildrop.cc;dispostable.com;fakeinbox.com;mintemail.com;mohmal.com;emailondeck.com;tempail.com;moakt.com;spamgourmet.com;burnermail.io"
    CACHE STRING "E-mail domains (lower case, ';'-separated) that registration refuses")
# The content cipher's salt (10 ASCII characters) and IV (16 ASCII characters). Stored files carry
# neither, so every build that must read the same files has to keep the same pair.
set(KAVORIND_CIPHER_SALT "YpH7FbwdSf" CACHE STRING "Content cipher salt (10 ASCII characters)")
set(KAVORIND_CIPHER_IV "BGciSuyvMGWoenMb" CACHE STRING "Content cipher IV (16 ASCII characters)")

string(LENGTH "${KAVORIND_CIPHER_SALT}" _salt_len)
string(LENGTH "${KAVORIND_CIPHER_IV}" _iv_len)
if(NOT _salt_len EQUAL 10 OR NOT _iv_len EQUAL 16)
    message(FATAL_ERROR "KAVORIND_CIPHER_SALT must have 10 and KAVORIND_CIPHER_IV 16 characters")
endif()

# The ';'-list becomes a C++ initializer list of string literals.
set(KAVORIND_DISPOSABLE_EMAIL_DOMAINS_CXX "")
foreach(_d IN LISTS KAVORIND_DISPOSABLE_EMAIL_DOMAINS)
    string(APPEND KAVORIND_DISPOSABLE_EMAIL_DOMAINS_CXX "\"${_d}\", ")
endforeach()
