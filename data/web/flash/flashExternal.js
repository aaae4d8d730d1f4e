// ExternalInterface for HTML5 movies run by the movie host (CShockwaveflash1).
//
// A movie calls the host with  flashExternal.call(name, arg1, arg2, ...)
// and offers functions to the host with  flashExternal.addCallback(name, fn).
// Both directions carry the ExternalInterface XML ("invoke", "arguments",
// "string", "number", "true", "false", "null", "array", "object", "property"),
// so the host sees the same texts a Flash movie would send.
//
// The host injects this script together with qwebchannel.js before the page's
// own scripts run; a page that includes it a second time keeps the first copy.
(function () {
    'use strict';
    if (window.flashExternal) {
        return;
    }

    var callbacks = Object.create(null);
    var host = null;
    // Calls made before the channel is up leave in order once it is.
    var pending = [];

    function hex2(code) {
        return (code < 16 ? '0' : '') + code.toString(16).toUpperCase();
    }

    function escapeXml(text) {
        var out = '';
        for (var i = 0; i < text.length; ++i) {
            var c = text.charAt(i);
            var code = text.charCodeAt(i);
            if (c === '&') out += '&amp;';
            else if (c === '<') out += '&lt;';
            else if (c === '>') out += '&gt;';
            else if (c === '"') out += '&quot;';
            else if (c === "'") out += '&apos;';
            else if (code < 32) out += '&#x' + hex2(code) + ';';
            else out += c;
        }
        return out;
    }

    function writeValue(value) {
        if (value === null || value === undefined) {
            return '<null />';
        }
        switch (typeof value) {
        case 'string':
            return '<string>' + escapeXml(value) + '</string>';
        case 'boolean':
            return value ? '<true />' : '<false />';
        case 'number':
            return '<number>' + String(value) + '</number>';
        case 'object':
            if (Array.isArray(value)) {
                var items = '';
                for (var i = 0; i < value.length; ++i) {
                    items += '<property id="' + i + '">' + writeValue(value[i]) + '</property>';
                }
                return '<array>' + items + '</array>';
            }
            var members = '';
            Object.keys(value).sort().forEach(function (key) {
                members += '<property id="' + escapeXml(key) + '">' + writeValue(value[key]) + '</property>';
            });
            return '<object>' + members + '</object>';
        default:
            return '<null />';
        }
    }

    function buildInvoke(name, args) {
        var xml = '<invoke name="' + escapeXml(String(name)) + '" returntype="xml">';
        xml += '<arguments>';
        for (var i = 0; i < args.length; ++i) {
            xml += writeValue(args[i]);
        }
        return xml + '</arguments></invoke>';
    }

    // The host's request, read by hand: a DOMParser document per call cost
    // milliseconds of the page's thread, and a whiteboard gets a call for
    // every shape a peer draws. It reads what the host writes: elements,
    // quoted attributes, text, the five named entities and character
    // references. Anything else (comments, CDATA, doctypes, a stray '<' or
    // '&') fails the call, as a parser error did.
    var TOKEN = /<(\/?)([A-Za-z_][\w.\-]*)((?:\s+[A-Za-z_][\w.\-]*\s*=\s*(?:"[^"<]*"|'[^'<]*'))*)\s*(\/?)>|([^<]+)|(<)/g;
    var ATTRIBUTE = /([A-Za-z_][\w.\-]*)\s*=\s*(?:"([^"<]*)"|'([^'<]*)')/g;
    var ENTITY = /&(?:(amp|lt|gt|quot|apos)|#([0-9]{1,7})|#x([0-9A-Fa-f]{1,6}));|&/g;
    var DECLARATION = /^\s*<\?xml(?:\s+[A-Za-z_][\w.\-]*\s*=\s*(?:"[^"<]*"|'[^'<]*'))*\s*\?>/;
    var NAMED = {amp: '&', lt: '<', gt: '>', quot: '"', apos: "'"};
    // Deeper nesting than any call needs is refused rather than walked.
    var MAX_DEPTH = 64;

    function decodeText(text) {
        var failed = false;
        var out = text.replace(ENTITY, function (all, name, decimal, hex) {
            if (name) return NAMED[name];
            var code = decimal ? parseInt(decimal, 10) : hex ? parseInt(hex, 16) : -1;
            if (code < 0 || code > 0x10FFFF) {
                failed = true;
                return '';
            }
            return String.fromCodePoint(code);
        });
        return failed ? null : out;
    }

    // The one root element as {name, attrs, children, text}, or null.
    function parseXml(xml) {
        var text = xml.replace(DECLARATION, '');
        var root = {name: '', attrs: null, children: [], text: ''};
        var stack = [root];
        var match;
        TOKEN.lastIndex = 0;
        while ((match = TOKEN.exec(text)) !== null) {
            var top = stack[stack.length - 1];
            if (match[6]) return null;
            if (match[5] !== undefined) {
                var content = decodeText(match[5]);
                if (content === null) return null;
                top.text += content;
                continue;
            }
            if (match[1]) {
                if (match[3] || match[4] || stack.length === 1 || top.name !== match[2]) return null;
                stack.pop();
                continue;
            }
            var element = {name: match[2], attrs: Object.create(null), children: [], text: ''};
            var attribute;
            ATTRIBUTE.lastIndex = 0;
            while ((attribute = ATTRIBUTE.exec(match[3])) !== null) {
                var value = decodeText(attribute[2] !== undefined ? attribute[2] : attribute[3]);
                if (value === null) return null;
                element.attrs[attribute[1]] = value;
            }
            top.children.push(element);
            if (!match[4]) {
                if (stack.length > MAX_DEPTH) return null;
                stack.push(element);
            }
        }
        if (stack.length !== 1 || root.children.length !== 1 || root.text.trim() !== '') return null;
        return root.children[0];
    }

    function readValue(element) {
        switch (element.name) {
        case 'string':
            return element.text;
        case 'number':
            return parseFloat(element.text) || 0;
        case 'int':
            return parseInt(element.text, 10) || 0;
        case 'true':
            return true;
        case 'false':
            return false;
        case 'array':
            var items = [];
            element.children.forEach(function (property) {
                property.children.forEach(function (item) {
                    items.push(readValue(item));
                });
            });
            return items;
        case 'object':
            var members = {};
            element.children.forEach(function (property) {
                if (property.name === 'property' && property.children.length > 0 && 'id' in property.attrs) {
                    members[property.attrs.id] = readValue(property.children[0]);
                }
            });
            return members;
        default:
            return null;
        }
    }

    // The host's CallFunction lands here: request XML in, answer XML out.
    // An empty answer tells the host the call failed.
    function invokeFromHost(xml) {
        var root = parseXml(String(xml));
        if (!root || root.name !== 'invoke') {
            return '';
        }
        var name = 'name' in root.attrs ? root.attrs.name : null;
        var fn = name !== null ? callbacks[name] : undefined;
        if (typeof fn !== 'function') {
            return '';
        }
        var args = [];
        root.children.forEach(function (child) {
            if (child.name === 'arguments' && args.length === 0) {
                args = child.children.map(readValue);
            }
        });
        try {
            return writeValue(fn.apply(null, args));
        } catch (error) {
            console.error('flashExternal: ' + name + ' failed: ' + error);
            return '';
        }
    }

    function call(name) {
        var xml = buildInvoke(name, Array.prototype.slice.call(arguments, 1));
        if (host) {
            host.flashCall(xml);
        } else {
            pending.push(xml);
        }
    }

    function addCallback(name, fn) {
        callbacks[String(name)] = fn;
    }

    window.flashExternal = {
        call: call,
        addCallback: addCallback,
        invokeFromHost: invokeFromHost,
        buildInvoke: buildInvoke,
        writeValue: writeValue
    };

    if (typeof QWebChannel === 'function' && window.qt && qt.webChannelTransport) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
            host = channel.objects.flashHost;
            var queued = pending;
            pending = [];
            queued.forEach(function (xml) { host.flashCall(xml); });
        });
    }
})();
