# Writes a site's service worker, sw.js, whose cache is named by the version and a digest of the
# files it keeps, so any change to any of them is a new cache.
# Expects SITE (the directory), TEMPLATE, VERSION and FILES (names inside SITE).
set(digests "")
set(quoted "")
foreach(name IN LISTS FILES)
    file(SHA256 "${SITE}/${name}" digest)
    string(APPEND digests "${digest}")
    list(APPEND quoted "'${name}'")
endforeach()
string(SHA256 digest "${digests}")
string(SUBSTRING "${digest}" 0 16 digest)
set(CACHE_NAME "potetoko-${VERSION}-${digest}")
list(JOIN quoted ", " FILES)
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
