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

    function childElements(node) {
        var list = [];
        for (var child = node.firstChild; child; child = child.nextSibling) {
            if (child.nodeType === Node.ELEMENT_NODE) list.push(child);
        }
        return list;
    }

    function readValue(element) {
        switch (element.nodeName) {
        case 'string':
            return element.textContent;
        case 'number':
            return parseFloat(element.textContent) || 0;
        case 'int':
            return parseInt(element.textContent, 10) || 0;
        case 'true':
            return true;
        case 'false':
            return false;
        case 'array':
            var items = [];
            childElements(element).forEach(function (property) {
                childElements(property).forEach(function (item) {
                    items.push(readValue(item));
                });
            });
            return items;
        case 'object':
            var members = {};
            childElements(element).forEach(function (property) {
                var values = childElements(property);
                if (property.nodeName === 'property' && values.length > 0 && property.hasAttribute('id')) {
                    members[property.getAttribute('id')] = readValue(values[0]);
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
        var doc = new DOMParser().parseFromString(String(xml), 'application/xml');
        var root = doc.documentElement;
        if (!root || root.nodeName !== 'invoke' || doc.getElementsByTagName('parsererror').length > 0) {
            return '';
        }
        var name = root.getAttribute('name');
        var fn = name !== null ? callbacks[name] : undefined;
        if (typeof fn !== 'function') {
            return '';
        }
        var args = [];
        childElements(root).forEach(function (child) {
            if (child.nodeName === 'arguments' && args.length === 0) {
                args = childElements(child).map(readValue);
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
