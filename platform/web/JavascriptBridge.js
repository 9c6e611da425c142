// The page side of the native bridge. Runs at document creation in the main frame, after the
// web channel script, so window.WebViewJavascriptBridge is there before any page script runs.
// Calls made before the channel to the native side is open wait in a queue.
(function () {
    if (window.WebViewJavascriptBridge)
        return;

    var handlers = {};
    var responseCallbacks = {};
    var nextCallbackId = 1;
    var outbox = [];
    var transport = null;
    // The application refuses longer messages unread; refused here, the text is not even
    // handed over.
    var maximumMessageLength = MAXIMUM_MESSAGE_LENGTH;

    function send(message) {
        if (!transport) {
            outbox.push(message);
            return;
        }
        var text = JSON.stringify(message);
        if (text.length > maximumMessageLength) {
            console.error('WebViewJavascriptBridge: message of ' + text.length + ' characters not sent (at most '
                          + maximumMessageLength + ')');
            return;
        }
        transport.postMessage(text);
    }

    function registerHandler(name, handler) {
        handlers[name] = handler;
    }

    function callHandler(name, data, responseCallback) {
        if (arguments.length === 2 && typeof data === 'function') {
            responseCallback = data;
            data = null;
        }
        var message = { handlerName: name };
        if (data !== undefined && data !== null)
            message.data = data;
        if (typeof responseCallback === 'function') {
            var callbackId = 'cb_' + (nextCallbackId++) + '_' + Date.now();
            responseCallbacks[callbackId] = responseCallback;
            message.callbackId = callbackId;
        }
        send(message);
    }

    function receive(text) {
        var message;
        try {
            message = JSON.parse(text);
        } catch (e) {
            console.error('WebViewJavascriptBridge: unreadable message from the application');
            return;
        }
        if (message.responseId) {
            var callback = responseCallbacks[message.responseId];
            delete responseCallbacks[message.responseId];
            if (callback)
                callback(message.responseData);
            return;
        }
        var handler = handlers[message.handlerName];
        if (!handler) {
            console.error('WebViewJavascriptBridge: no handler for "' + message.handlerName + '"');
            return;
        }
        var respond = function () {};
        if (message.callbackId) {
            respond = function (responseData) {
                send({ responseId: message.callbackId, responseData: responseData });
            };
        }
        try {
            handler(message.data, respond);
        } catch (e) {
            console.error('WebViewJavascriptBridge: handler "' + message.handlerName + '" failed: ' + e);
        }
    }

    // Pages hand their set-up functions over in window.WVJBCallbacks; each runs once.
    function runQueuedSetups() {
        var setups = window.WVJBCallbacks;
        if (!setups || !setups.length)
            return;
        delete window.WVJBCallbacks;
        for (var i = 0; i < setups.length; i++) {
            try {
                setups[i](window.WebViewJavascriptBridge);
            } catch (e) {
                console.error('WebViewJavascriptBridge: set-up function failed: ' + e);
            }
        }
    }

    window.WebViewJavascriptBridge = {
        registerHandler: registerHandler,
        callHandler: callHandler,
        disableJavscriptAlertBoxSafetyTimeout: function () {},
        _runQueuedSetups: runQueuedSetups
    };

    if (typeof qt !== 'undefined' && qt.webChannelTransport && typeof QWebChannel !== 'undefined') {
        new QWebChannel(qt.webChannelTransport, function (channel) {
            transport = channel.objects.bridge;
            transport.messageToPage.connect(receive);
            var waiting = outbox;
            outbox = [];
            for (var i = 0; i < waiting.length; i++)
                send(waiting[i]);
            runQueuedSetups();
        });
    }
    document.addEventListener('DOMContentLoaded', runQueuedSetups);
})();
