/*
 * Runs nginx as an RTMP server out of a temporary folder: Start writes the configuration for the
 * port it is handed and returns what StartListening reports.
 */
#include "NginxRtmpFixture.h"

#include <fstream>
#include <string>
#include <vector>

NginxRtmpFixture::NginxRtmpFixture() : m_dir("nginx-rtmp-") {}

uint16_t NginxRtmpFixture::Start()
{
    if (!m_dir.Valid())
        return 0;
    return m_process.StartListening(
        "nginx",
        [&](uint16_t port) {
            // Foreground, one process, everything inside the private folder.
            std::ofstream conf(m_dir.File("nginx.conf"));
            conf << "load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;\n"
                 << "daemon off;\nmaster_process off;\npid " << m_dir.File("nginx.pid").string() << ";\n"
                 << "error_log " << m_dir.File("error.log").string() << " info;\n"
                 << "events {}\n"
                 << "rtmp { server { listen 127.0.0.1:" << port << "; application live { live on; } } }\n";
            // conf is closed as the lambda returns, so the file is fully written before the caller
            // can use these arguments.
            return std::vector<std::string>{"-p", m_dir.Path().string(), "-c", m_dir.File("nginx.conf").string()};
        },
        m_dir.File("nginx.out").string());
}
